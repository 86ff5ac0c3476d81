#include "platform/frame/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/frame/output_file.h"

namespace spiral {
namespace {

// The colour table holds the 16 palette entries and one more index, which
// marks the pixels of a frame's rectangle that keep the colour they had:
// long runs of it compress to almost nothing.
constexpr int kBitsPerPixel = 5;
constexpr int kTableSize = 1 << kBitsPerPixel;
constexpr uint8_t kUnchanged = kPaletteSize;
constexpr int kSourceColourBits = 6;
constexpr int kMaxDelay = 65535;  // hundredths: a GIF's delay has 16 bits

// The palette as a GIF colour table. giflib copies the table it is given.
struct GifColourTable {
  explicit GifColourTable(const Palette& palette) {
    for (int i = 0; i < kPaletteSize; ++i)
      colours[i] =
          GifColorType{Expand6(palette[i].r), Expand6(palette[i].g), Expand6(palette[i].b)};
    for (int i = kPaletteSize; i < kTableSize; ++i) colours[i] = GifColorType{0, 0, 0};
    map.ColorCount = kTableSize;
    map.BitsPerPixel = kBitsPerPixel;
    map.SortFlag = false;
    map.Colors = colours;
  }
  GifColorType colours[kTableSize];
  ColorMapObject map;
};

// What changed between two frames: a pixel whose attribute differs, or
// whose attribute kept its value but not its palette entry.
class FrameChange {
 public:
  FrameChange(const uint8_t* now, const Palette& palette, const uint8_t* before,
              const Palette& palette_before)
      : now_(now), before_(before) {
    for (int i = 0; i < kPaletteSize; ++i) recoloured_[i] = !(palette[i] == palette_before[i]);
  }

  bool Changed(int offset) const {
    return now_[offset] != before_[offset] || recoloured_[now_[offset] & 0x0F];
  }

  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
  };

  // The smallest rectangle holding every changed pixel; 1 x 1 at the top
  // left if none changed, since an unchanged frame is still a frame. The
  // change finder gives the rows and the blocks of columns that changed;
  // a GIF's rectangle is kept to the exact pixels (it costs bytes in every
  // frame), so its sides are found within the outermost blocks of each row.
  Rect Bounds(const FrameChanges& changes) const {
    if (changes.None()) return Rect{0, 0, 1, 1};
    int left = kScreenWidth, right = -1;
    for (int y = changes.top; y < changes.bottom; ++y) {
      int first = -1, last = -1;
      for (int k = 0; k < kChangeBlocks; ++k) {
        if (!changes.Set(y, k)) continue;
        if (first < 0) first = k;
        last = k;
      }
      if (first < 0) continue;
      const int row = y * kScreenWidth;
      for (int x = first * kChangeBlock; x < left && x < (first + 1) * kChangeBlock; ++x) {
        if (Changed(row + x)) {
          left = x;
          break;
        }
      }
      for (int x = (last + 1) * kChangeBlock - 1; x > right && x >= last * kChangeBlock; --x) {
        if (Changed(row + x)) {
          right = x;
          break;
        }
      }
    }
    return Rect{left, changes.top, right - left + 1, changes.bottom - changes.top};
  }

 private:
  const uint8_t* now_;
  const uint8_t* before_;
  bool recoloured_[kPaletteSize] = {};
};

}  // namespace

GifRecorder::~GifRecorder() {
  Finish(nullptr);
}

int GifRecorder::FrameDelay(double fps, int64_t k) {
  const auto end = [fps](int64_t n) { return std::floor(static_cast<double>(n) * 100 / fps); };
  return static_cast<int>(std::min(end(k) - end(k - 1), double{kMaxDelay}));
}

bool GifRecorder::Open(const std::string& path, std::string* error) {
  Finish(nullptr);
  const OutputTarget target = ResolveOutput(path);
  std::string temp;
  const int fd = OpenOutput(target, &temp, error);
  if (fd < 0) return false;
  Start(fd, path);
  if (!IsOpen()) {
    if (!temp.empty()) RemovePath(temp);
    if (error) *error = "cannot record " + path + ": " + GifErrorString(gif_error_);
    return false;
  }
  temp_ = temp;
  target_ = target.target;
  return true;
}

bool GifRecorder::OpenNumbered(const std::string& extension, std::string* error) {
  Finish(nullptr);
  std::string name;
  const int fd = CreateNumbered(extension, &name);
  if (fd < 0) {
    if (error)
      *error = errno == EEXIST ? "no free recording name left in this folder"
                               : "cannot create a recording in this folder: " +
                                     std::string(std::strerror(errno));
    return false;
  }
  Start(fd, name);
  if (!IsOpen()) {
    RemovePath(name);
    if (error) *error = "cannot record " + name + ": " + GifErrorString(gif_error_);
    return false;
  }
  made_ = true;
  return true;
}

void GifRecorder::Start(int fd, const std::string& path) {
  int code = 0;
  GifFileType* gif = EGifOpen(this, &GifRecorder::Collect, &code);
  if (!gif) {
    CloseFd(fd);
    gif_error_ = code;
    return;
  }
  EGifSetGifVersion(gif, true);  // frame delays need GIF89a
  fd_ = fd;
  gif_ = gif;
  path_ = path;
  temp_.clear();
  target_.clear();
  made_ = false;
  header_written_ = false;
  gif_error_ = os_error_ = 0;
  discard_ = false;
  frames_ = 0;
  good_size_ = written_ = 0;
  pending_.clear();
  previous_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  line_.resize(kScreenWidth);
}

int GifRecorder::Collect(GifFileType* gif, const uint8_t* data, int length) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  if (self->discard_) return 0;
  self->pending_.insert(self->pending_.end(), data, data + length);
  return length;
}

bool GifRecorder::Flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    const int64_t n = WriteSome(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      os_error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
    written_ += n;
  }
  pending_.clear();
  return true;
}

bool GifRecorder::WriteHeader(const Palette& palette) {
  global_ = palette;
  GifColourTable table(palette);
  if (EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, kSourceColourBits, 0, &table.map) ==
      GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }
  // Played in a loop, as a clip of a demo that runs for ever.
  static const char kLoopApp[] = "NETSCAPE2.0";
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
  good_size_ = written_;
  return true;
}

bool GifRecorder::WriteFrame(const FrameView& frame, int delay_cs) {
  const Palette& palette = *frame.palette;
  const bool first = frames_ == 0;
  const FrameChange change(frame.pixels, palette, previous_.data(), previous_palette_);
  if (!first) FindFrameChanges(frame, FrameView{previous_.data(), &previous_palette_}, &changes_);
  const FrameChange::Rect rect =
      first ? FrameChange::Rect{0, 0, kScreenWidth, kScreenHeight} : change.Bounds(changes_);

  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the rest of the canvas stays
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = first ? NO_TRANSPARENT_COLOR : kUnchanged;
  GifByteType extension[4];
  const size_t extension_size = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size), extension) ==
      GIF_ERROR) {
    gif_error_ = gif_->Error;
    return false;
  }

  GifColourTable local(palette);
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
    const int row = y * kScreenWidth + rect.left;
    for (int x = 0; x < rect.width; ++x)
      line_[x] = first || change.Changed(row + x) ? frame.pixels[row + x] : kUnchanged;
    if (EGifPutLine(gif_, line_.data(), rect.width) == GIF_ERROR) {
      gif_error_ = gif_->Error;
      return false;
    }
  }
  if (!Flush()) return false;
  // With a frame the recording is worth keeping: it takes its file's name.
  if (first && !temp_.empty()) {
    if (!MoveOver(temp_, target_)) {
      os_error_ = errno;
      return false;
    }
    temp_.clear();
  }
  good_size_ = written_;
  ++frames_;
  std::memcpy(previous_.data(), frame.pixels, previous_.size());
  previous_palette_ = palette;
  return true;
}

bool GifRecorder::AddFrame(const FrameView& frame, int delay_cs, std::string* error) {
  if (!IsOpen()) return false;
  if ((header_written_ || WriteHeader(*frame.palette)) && WriteFrame(frame, delay_cs)) return true;
  if (error) *error = Reason("cannot write");
  Abandon();
  return false;
}

void GifRecorder::CloseGif() {
  if (!gif_) return;
  EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
}

void GifRecorder::Abandon() {
  discard_ = true;  // keeps giflib's last words out of the file
  CloseGif();
  if (frames_ == 0) {
    Discard();
    return;
  }
  // Back to the last whole frame, then the trailer.
  if (TruncateAt(fd_, good_size_)) {
    static const uint8_t kTrailer = ';';
    if (!WriteAt(fd_, &kTrailer, 1, good_size_)) (void)TruncateAt(fd_, good_size_);
  }
  CloseFd(fd_);
  fd_ = -1;
}

void GifRecorder::Discard() {
  CloseFd(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    RemovePath(temp_);
    temp_.clear();
  } else if (made_) {
    RemovePath(path_);
  }
  made_ = false;
}

bool GifRecorder::Finish(std::string* error) {
  if (!IsOpen()) return true;
  if (frames_ == 0) {
    discard_ = true;
    CloseGif();
    Discard();
    return true;
  }
  CloseGif();  // the trailer reaches Collect as giflib closes
  if (!Flush()) {
    if (error) *error = Reason("cannot finish");
    Abandon();
    return false;
  }
  const int closed = CloseFd(fd_);
  fd_ = -1;
  if (closed != 0) {
    if (error) *error = "cannot finish " + path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string GifRecorder::Reason(const char* what) const {
  std::string reason = std::string(what) + " " + path_ + ": ";
  if (os_error_ != 0) return reason + std::strerror(os_error_);
  return reason + GifErrorString(gif_error_);
}

}  // namespace spiral
