// What the window shows and how it gets there, on the window thread: the
// frame handed over, turned into colours at the largest whole scale that
// fits, the picture in the middle and the letterbox black.
//
// With SDL's software renderer (the default) the picture is written
// straight into the window's own surface, and once the surface holds a
// frame only the blocks that changed are written and sent. Any other
// renderer (SDL_RENDER_DRIVER) is given the whole picture as a texture in
// the window's pixel format, which it only copies. A window smaller than
// the screen has its picture shrunk by SDL.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame/frame.h"
#include "platform/frame/frame_scale.h"
#include "platform/window/snapshot.h"

namespace spiral {

class WindowPresenter {
 public:
  WindowPresenter() = default;
  ~WindowPresenter() { Stop(); }
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Sets up presents into window at the scale it was made for; false, with
  // SDL's reason, if no way to show a picture can be had.
  bool Start(SDL_Window* window, int scale, std::string* why);
  // Frees the renderer and what it holds, before the window goes.
  void Stop();

  // Takes the frame in *pending to show at the next Present; *pending gets
  // a snapshot to be written over.
  void Take(std::unique_ptr<Snapshot>* pending);
  // The window's size changed: the next present draws everything anew.
  void Resized();
  // Shows the frame taken (black before the first).
  void Present();

  // The frame the window shows, nullptr before the first.
  const Snapshot* shown() const { return shown_valid_ ? shown_.get() : nullptr; }

 private:
  bool PresentToSurface();
  void PresentWithRenderer();
  bool ExpandIntoSurface(const FrameView& frame, const SDL_Rect& dst, int fit,
                         const FrameChanges* only);
  bool FitTexture(int scale);
  bool MakeRenderer(int scale);
  // Nothing in the surface can be kept: the next present draws it whole.
  void ForgetSurface() { surface_fresh_ = drawn_valid_ = surface_holds_shown_ = false; }
  // The memory of a new window surface is had page by page as the first
  // present writes it, which takes longer than writing the picture: a
  // thread of its own has the lower half's pages meanwhile, from the
  // surface's start until the first present is done, while the present
  // writes from the top. The window thread waits for it at the end of the
  // first present (or at Stop).
  void StartPrefault(const SDL_Surface* surface);
  void JoinPrefault();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Snapshot> shown_ = std::make_unique<Snapshot>();
  bool shown_valid_ = false;

  // The surface path: the window's own surface, which shows the frame
  // taken when surface_fresh_, and holds drawn_ (at the size it was drawn
  // at) when drawn_valid_, so that only the changes are written.
  bool use_surface_ = false;
  SDL_Surface* surface_ = nullptr;  // the window's own, freed with it
  bool surface_fresh_ = false;
  bool surface_holds_shown_ = false;
  std::unique_ptr<Snapshot> drawn_ = std::make_unique<Snapshot>();
  bool drawn_valid_ = false;
  int drawn_w_ = 0, drawn_h_ = 0, drawn_pitch_ = 0;
  FrameChanges changes_;
  std::vector<uint32_t> small_;  // the picture at scale 1, for a window smaller than it
  std::thread prefault_;         // the thread of StartPrefault, until the first present is done

  // The renderer path: the texture holds the picture at the window's whole
  // scale, filled again only when the frame or its scale changes.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_scale_ = 0;
  bool texture_fresh_ = false;
};

}  // namespace spiral
