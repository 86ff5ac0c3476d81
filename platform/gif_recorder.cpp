/*
 * Encodes frames as a looping GIF through giflib, keeping track of where the last whole frame ends
 * in the file. giflib hands its bytes to Collect, which gathers them in pending_; Flush writes
 * them out after the header and after each frame, and good_size_ then records the new end.
 * AddFrame writes the header before the first frame, and later frames hold only the rectangle that
 * changed since previous_. A failure in AddFrame or Finish goes to Abandon, which cuts the file
 * back to good_size_.
 */
#include "platform/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace spiral {
namespace {

constexpr int kBitsPerPixel = 4;  // 16 attributes
constexpr int kSourceColourBits = 6;

// The palette as a GIF colour table. giflib copies the table it is given.
struct ColourTable {
  explicit ColourTable(const Palette& palette) {
    for (int i = 0; i < kPaletteSize; ++i)
      colours[i] = GifColorType{Expand6(palette[i].r), Expand6(palette[i].g), Expand6(palette[i].b)};
    map.ColorCount = kPaletteSize;
    map.BitsPerPixel = kBitsPerPixel;
    map.SortFlag = false;
    // Points into this object, so a copied table would still refer to the first one's colours.
    map.Colors = colours;
  }
  GifColorType colours[kPaletteSize];
  ColorMapObject map;
};

// The smallest rectangle holding every pixel whose colour differs between
// two frames: a different attribute, or the same attribute whose palette
// entry changed.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Finds the first and last changed pixel of each row and widens the bounds to hold them. Changes
// at x = 10 and x = 12 of a single row give left 10, width 3, height 1.
Rect ChangedRect(const uint8_t* now, const Palette& palette, const uint8_t* before,
                 const Palette& palette_before) {
  bool recoloured[kPaletteSize];
  bool any_recoloured = false;
  for (int i = 0; i < kPaletteSize; ++i) {
    recoloured[i] = !(palette[i] == palette_before[i]);
    any_recoloured |= recoloured[i];
  }
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* a = now + y * kScreenWidth;
    const uint8_t* b = before + y * kScreenWidth;
    // Equal rows can be skipped only while no palette entry changed, since the same attribute may
    // now show another colour.
    if (!any_recoloured && std::memcmp(a, b, kScreenWidth) == 0) continue;
    int first = -1, last = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (a[x] != b[x] || recoloured[a[x] & 0x0F]) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (top > y) top = y;
    bottom = y;
    if (left > first) left = first;
    if (right < last) right = last;
  }
  // An image of one pixel still carries the frame's delay, so the clip keeps its timing.
  if (bottom < 0) return Rect{0, 0, 1, 1};  // nothing changed: still a frame
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

GifRecorder::~GifRecorder() {
  Finish(nullptr);
}

// The delay of frame k, counted from 1, in hundredths of a second. It is the difference of two
// rounded-down end times, so rounding never adds up: at 30 fps the ends are 3, 6 and 10, giving
// delays of 3, 3 and 4. fps must not be zero.
int GifRecorder::FrameDelay(double fps, int64_t k) {
  const auto end = [fps](int64_t n) { return std::floor(static_cast<double>(n) * 100 / fps); };
  return static_cast<int>(end(k) - end(k - 1));
}

bool GifRecorder::Open(const std::string& path, std::string* error) {
  // A recording still open is completed first, as its descriptor and encoder are about to be
  // replaced.
  Finish(nullptr);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  int code = 0;
  GifFileType* gif = EGifOpen(this, &GifRecorder::Collect, &code);
  if (!gif) {
    close(fd);
    if (error) *error = "cannot record " + path + ": " + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif, true);  // frame delays need GIF89a
  fd_ = fd;
  gif_ = gif;
  path_ = path;
  header_written_ = false;
  gif_error_ = os_error_ = 0;
  discard_ = false;
  frames_ = 0;
  good_size_ = 0;
  pending_.clear();
  // The zeros are never compared: the first frame is written whole and then copied here.
  previous_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  line_.resize(kScreenWidth);
  return true;
}

// giflib's write callback. Returning fewer bytes than it was given makes giflib report a failed
// write, which is what discard_ brings about.
int GifRecorder::Collect(GifFileType* gif, const uint8_t* data, int length) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  if (self->discard_) return 0;
  self->pending_.insert(self->pending_.end(), data, data + length);
  return length;
}

// Writes all of pending_, going on after a short write or an interrupting signal. A write of zero
// bytes counts as a full disk, which also keeps the loop from spinning.
bool GifRecorder::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      os_error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  return true;
}

bool GifRecorder::WriteHeader(const Palette& palette) {
  // Kept so that WriteFrame can tell when a frame needs a colour table of its own.
  global_ = palette;
  ColourTable table(palette);
  if (EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, kSourceColourBits, 0, &table.map) ==
      GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }
  // Played in a loop, as a clip of a demo that runs for ever.
  static const char kLoopApp[] = "NETSCAPE2.0";
  // Sub-block number 1, then the loop count in two bytes, low byte first; a count of 0 repeats
  // without end.
  static const uint8_t kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, kLoopApp) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }
  if (!Flush()) return false;
  header_written_ = true;
  // Nothing is pending after Flush, so the file position is the end of the header.
  good_size_ = lseek(fd_, 0, SEEK_CUR);
  return true;
}

bool GifRecorder::WriteFrame(const FrameView& frame, int delay_cs) {
  const Palette& palette = *frame.palette;
  const Rect rect = frames_ == 0 ? Rect{0, 0, kScreenWidth, kScreenHeight}
                                 : ChangedRect(frame.pixels, palette, previous_.data(),
                                               previous_palette_);

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the rest of the canvas stays
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extension_size = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size),
                       extension) == GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }

  ColourTable local(palette);
  // A frame whose palette equals the header's uses the global table and saves the bytes of a local
  // one.
  const bool own_table = !(palette == global_);
  if (!own_table && gif_->Image.ColorMap) {
    // giflib would drop its copy of the last local table without freeing it.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false,
                       own_table ? &local.map : nullptr) == GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    // giflib masks the line in place to the colour table's bits, so it gets a copy and the frame
    // stays as it was.
    std::memcpy(line_.data(), frame.pixels + y * kScreenWidth + rect.left,
                static_cast<size_t>(rect.width));
    if (EGifPutLine(gif_, line_.data(), rect.width) == GIF_ERROR) {
      gif_error_ = gif_->Error;
      return false;
    }
  }
  if (!Flush()) return false;
  // From here on the frame counts as written. Any failure above returns with good_size_ and
  // previous_ still describing the last whole frame.
  good_size_ = lseek(fd_, 0, SEEK_CUR);
  ++frames_;
  std::memcpy(previous_.data(), frame.pixels, previous_.size());
  previous_palette_ = palette;
  return true;
}

// The first frame's palette becomes the global table. A failure ends the recording, and later
// calls return false without touching *error.
bool GifRecorder::AddFrame(const FrameView& frame, int delay_cs, std::string* error) {
  if (!IsOpen()) return false;
  if ((header_written_ || WriteHeader(*frame.palette)) && WriteFrame(frame, delay_cs)) return true;
  if (error) *error = Reason("cannot write");
  Abandon();
  return false;
}

void GifRecorder::Abandon() {
  // Finish may have closed the encoder already when its last Flush fails.
  if (gif_) {
    discard_ = true;  // keeps giflib's last words out of the file
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
  }
  // Back to the last whole frame, then the trailer. Without a header there
  // is nothing to keep.
  if (ftruncate(fd_, good_size_) == 0 && header_written_) {
    static const uint8_t kTrailer = ';';
    // pwrite puts the trailer right at good_size_, wherever the file position was left: with 5000
    // good bytes the file ends up 5001 long. If that fails, the file is cut back again.
    if (pwrite(fd_, &kTrailer, 1, good_size_) != 1) (void)ftruncate(fd_, good_size_);
  }
  close(fd_);
  fd_ = -1;
}

bool GifRecorder::Finish(std::string* error) {
  // Having nothing open is a success, so Open and the destructor can call this at any time.
  if (!IsOpen()) return true;
  // A recording without frames still needs a header before the trailer; it takes its colours from
  // previous_palette_.
  bool ok = header_written_ || WriteHeader(previous_palette_);
  if (ok) {
    // The trailer reaches Collect as giflib closes.
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    ok = Flush();
  }
  if (!ok) {
    if (error) *error = Reason("cannot finish");
    Abandon();
    return false;
  }
  const int closed = close(fd_);
  // Cleared whether or not close succeeded, so the descriptor is never closed twice.
  fd_ = -1;
  if (closed != 0) {
    if (error) *error = "cannot finish " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string GifRecorder::Reason(const char* what) const {
  std::string reason = std::string(what) + " " + path_ + ": ";
  // The system's reason goes first; giflib's code is used only when no write of ours failed.
  if (os_error_ != 0) return reason + std::strerror(os_error_);
  return reason + GifErrorString(gif_error_);
}

}  // namespace spiral
