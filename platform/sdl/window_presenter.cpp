#include "platform/sdl/window_presenter.h"

#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/frame/colours.h"
#include "platform/sdl/sdl_library.h"

namespace spiral {
namespace {

bool IsDriver(const char* driver, const char* name) {
  return driver != nullptr && strcasecmp(driver, name) == 0;
}

// Where the picture goes in an output of out_w x out_h pixels: at the whole
// scale given, or, with scale 0 (an output smaller than the screen), shrunk
// to fit with its proportions kept; in the middle either way.
SDL_Rect PictureRect(int out_w, int out_h, int scale) {
  SDL_Rect dst;
  if (scale >= 1) {
    dst.w = kScreenWidth * scale;
    dst.h = kScreenHeight * scale;
  } else if (out_w * kScreenHeight < out_h * kScreenWidth) {
    dst.w = out_w;
    dst.h = out_w * kScreenHeight / kScreenWidth;
  } else {
    dst.h = out_h;
    dst.w = out_h * kScreenWidth / kScreenHeight;
  }
  dst.x = (out_w - dst.w) / 2;
  dst.y = (out_h - dst.h) / 2;
  return dst;
}

// The largest whole scale at which the screen fits an output, 0 if it does
// not fit at all.
int FitScale(int out_w, int out_h) {
  return std::min(std::min(out_w / kScreenWidth, out_h / kScreenHeight), kMaxFrameScale);
}

bool Letterboxed(const SDL_Rect& dst, int out_w, int out_h) {
  return dst.x > 0 || dst.y > 0 || dst.w < out_w || dst.h < out_h;
}

}  // namespace

bool WindowPresenter::Start(SDL_Window* window, int scale, std::string* why) {
  window_ = window;
  shown_valid_ = false;
  surface_ = nullptr;
  ForgetSurface();
  // SDL's software renderer would only copy its texture into the window's
  // surface: unless another renderer is asked for, the picture is written
  // into that surface directly, when it has the pixel layout the picture
  // is expanded in (32-bit, red, green, blue from the top byte down).
  const char* render_driver = std::getenv("SDL_RENDER_DRIVER");
  use_surface_ = false;
  if (render_driver == nullptr || *render_driver == '\0' || IsDriver(render_driver, "software")) {
    SDL_Surface* got = SDL_GetWindowSurface(window_);
    use_surface_ = got != nullptr && got->format->BytesPerPixel == 4 &&
                   got->format->Rmask == 0x00ff0000u && got->format->Gmask == 0x0000ff00u &&
                   got->format->Bmask == 0x000000ffu;
    if (use_surface_) StartPrefault(got);
  }
  if (use_surface_ || MakeRenderer(scale)) return true;
  *why = SDL_GetError();
  return false;
}

// No vsync: presents are paced by the window thread, and renderers that do
// not know the refresh rate fail when asked for it.
bool WindowPresenter::MakeRenderer(int scale) {
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  texture_scale_ = 0;
  return renderer_ != nullptr && FitTexture(scale);
}

void WindowPresenter::StartPrefault(const SDL_Surface* surface) {
  JoinPrefault();
#ifdef MADV_POPULATE_WRITE
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return;
  const auto page = static_cast<uintptr_t>(page_size);
  const auto begin = reinterpret_cast<uintptr_t>(surface->pixels);
  const uintptr_t end = begin + static_cast<uintptr_t>(surface->pitch) * surface->h;
  // Whole pages only, from the first that starts in the lower half to the
  // last that ends in the surface.
  const uintptr_t from = (begin + (end - begin) / 2 + page - 1) & ~(page - 1);
  const uintptr_t to = end & ~(page - 1);
  if (to <= from) return;
  try {
    prefault_ = std::thread([from, to] {
      // The pages are only had, never written: what the surface holds is
      // the present's alone. A kernel without this advice refuses it, and
      // the present has the pages itself, as it would anyway.
      // NOLINTNEXTLINE(performance-no-int-to-ptr): the surface's own addresses
      static_cast<void>(madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE));
    });
  } catch (const std::system_error&) {
    // No thread: the same.
  }
#else
  static_cast<void>(surface);
#endif
}

void WindowPresenter::JoinPrefault() {
  if (prefault_.joinable()) prefault_.join();
}

void WindowPresenter::Stop() {
  JoinPrefault();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;
  window_ = nullptr;
}

void WindowPresenter::Take(std::unique_ptr<Snapshot>* pending) {
  std::swap(*pending, shown_);
  // The frame shown until now, if the surface holds it, is what the new
  // one is compared with; the old `drawn_` goes to be written over.
  drawn_valid_ = surface_holds_shown_;
  if (drawn_valid_) std::swap(*pending, drawn_);
  surface_holds_shown_ = false;
  shown_valid_ = true;
  texture_fresh_ = false;
  surface_fresh_ = false;
}

void WindowPresenter::Resized() {
  // A surface of the new size is drawn in full.
  ForgetSurface();
}

void WindowPresenter::Present() {
  // A surface that cannot be had, or a failed write or send, leaves the
  // present to the next one, which draws the whole surface again.
  if (use_surface_) {
    if (!PresentToSurface()) ForgetSurface();
    JoinPrefault();
    return;
  }
  PresentWithRenderer();
}

// A texture of the picture at the scale given, made anew when the scale
// changes.
bool WindowPresenter::FitTexture(int scale) {
  scale = std::clamp(scale, 1, kMaxFrameScale);
  if (texture_ && scale == texture_scale_) return true;
  if (texture_) SDL_DestroyTexture(texture_);
  // The pixels are written as ARGB with the alpha opaque, which is also
  // the layout of a window surface without alpha (RGB888): a texture in
  // the window's own format, drawn without blending, is copied to it as it
  // is, where an ARGB one would be blended pixel by pixel.
  const Uint32 format = SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888
                            ? SDL_PIXELFORMAT_RGB888
                            : SDL_PIXELFORMAT_ARGB8888;
  texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth * scale,
                               kScreenHeight * scale);
  if (!texture_ && scale > 1) return FitTexture(1);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  texture_scale_ = scale;
  texture_fresh_ = false;
  return true;
}

// The frame at the whole scale `fit` into the surface's picture `dst`: all
// of it, or only the blocks of `only`.
bool WindowPresenter::ExpandIntoSurface(const FrameView& frame, const SDL_Rect& dst, int fit,
                                        const FrameChanges* only) {
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
  auto* at = static_cast<uint8_t*>(surface_->pixels) +
             static_cast<ptrdiff_t>(dst.y) * surface_->pitch + dst.x * 4;
  ExpandFrameScaled(frame, ArgbColours(*frame.palette), at, surface_->pitch, fit, only);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return true;
}

// Writes the picture into the window's surface and shows it; false when
// the surface cannot be had.
bool WindowPresenter::PresentToSurface() {
  // The surface is made anew after a resize; SDL hands back the same one
  // otherwise.
  SDL_Surface* now = SDL_GetWindowSurface(window_);
  if (now == nullptr) return false;
  if (now != surface_) {
    surface_ = now;
    ForgetSurface();
  }
  bool whole = true;               // the whole surface goes to the display
  SDL_Rect sent_rect{0, 0, 0, 0};  // else this part of it
  if (!surface_fresh_) {
    const int out_w = surface_->w, out_h = surface_->h;
    const int fit = FitScale(out_w, out_h);
    SDL_Rect dst = PictureRect(out_w, out_h, fit);  // the blit takes it non-const
    const bool same_size =
        out_w == drawn_w_ && out_h == drawn_h_ && surface_->pitch == drawn_pitch_;
    if (shown_valid_ && fit >= 1 && drawn_valid_ && same_size) {
      // The surface holds the frame before this one at the same place:
      // only the blocks that changed are written and sent.
      FindFrameChanges(shown_->View(), drawn_->View(), &changes_);
      if (!changes_.None()) {
        if (!ExpandIntoSurface(shown_->View(), dst, fit, &changes_)) return false;
        sent_rect = SDL_Rect{dst.x + changes_.left * fit, dst.y + changes_.top * fit,
                             (changes_.right - changes_.left) * fit,
                             (changes_.bottom - changes_.top) * fit};
      }
      whole = false;
    } else {
      if (!shown_valid_ || Letterboxed(dst, out_w, out_h)) SDL_FillRect(surface_, nullptr, 0);
      if (shown_valid_ && fit >= 1) {
        if (!ExpandIntoSurface(shown_->View(), dst, fit, nullptr)) return false;
      } else if (shown_valid_) {
        // Smaller than the screen: the picture at scale 1, shrunk by SDL.
        small_.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
        ExpandFrameScaled(shown_->View(), ArgbColours(shown_->palette), small_.data(),
                          kScreenWidth * 4, 1);
        SDL_Surface* from =
            SDL_CreateRGBSurfaceWithFormatFrom(small_.data(), kScreenWidth, kScreenHeight, 32,
                                               kScreenWidth * 4, surface_->format->format);
        if (from != nullptr) {
          SDL_UpperBlitScaled(from, nullptr, surface_, &dst);
          SDL_FreeSurface(from);
        }
      }
    }
    drawn_w_ = out_w;
    drawn_h_ = out_h;
    drawn_pitch_ = surface_->pitch;
    surface_holds_shown_ = shown_valid_;
    surface_fresh_ = true;
  }
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  return sent_rect.w <= 0 || SDL_UpdateWindowSurfaceRects(window_, &sent_rect, 1) == 0;
}

void WindowPresenter::PresentWithRenderer() {
  // The largest whole scale that fits what the window shows (in pixels,
  // which on a high-density display are more than its points). Only a
  // window smaller than the screen has its picture shrunk by the renderer.
  int out_w = kScreenWidth, out_h = kScreenHeight;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const int fit = FitScale(out_w, out_h);
  FitTexture(std::max(fit, 1));
  if (shown_valid_ && !texture_fresh_) {
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) == 0) {
      ExpandFrameScaled(shown_->View(), ArgbColours(shown_->palette), locked, pitch,
                        texture_scale_);
      SDL_UnlockTexture(texture_);
      texture_fresh_ = true;
    }
  }
  const SDL_Rect dst = PictureRect(out_w, out_h, fit >= 1 ? texture_scale_ : 0);
  // The letterbox stays black; a picture that covers all needs no clearing.
  if (!shown_valid_ || Letterboxed(dst, out_w, out_h)) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  if (shown_valid_) SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace spiral
