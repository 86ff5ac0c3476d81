// Recording the screen as an animated GIF, one frame at a time as the frames
// come: the file grows as the program runs and memory stays flat. A 16-entry
// palette of attributes maps exactly onto GIF's indexed colour, so the
// recording is lossless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame/frame.h"
#include "platform/frame/frame_scale.h"

struct GifFileType;

namespace spiral {

class GifRecorder {
 public:
  GifRecorder() = default;
  ~GifRecorder();  // finishes a recording still open
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Starts a recording into path. A file there (or none) is replaced only
  // once the first frame is written: until then the frames go to a
  // temporary file beside it (OutputTarget); a device or a FIFO is written
  // in place. False, with the reason in *error, if the file cannot be made.
  bool Open(const std::string& path, std::string* error);
  // Starts a recording into a new file of the first numbered name free in
  // the current folder (spiral-0001.EXT, ...), which no other program can
  // take from under it.
  bool OpenNumbered(const std::string& extension, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }

  // Appends the frame, shown for delay_cs hundredths of a second. The first
  // frame's palette becomes the global colour table and the first frame is
  // stored whole; each later frame stores only the rectangle whose colours
  // changed since the frame before (1 x 1 if none did), with a local colour
  // table where its palette differs from the global one. Each palette entry
  // v is expanded to 8 bits as round(v * 255 / 63). The tables have 32
  // entries: the 16 of the palette, then index 16, transparent, for the
  // pixels of the rectangle that keep their colour (the rest are unused).
  //
  // If writing fails, returns false with the reason in *error and closes the
  // file, cut back to the last whole frame and ended with the trailer, so
  // that it stays a valid GIF of the frames written before.
  //
  // A GIF needs a frame: a recording that ends before its first one leaves
  // what was there as it was (a numbered file it made is removed; a device
  // is left as it is).
  bool AddFrame(const FrameView& frame, int delay_cs, std::string* error);

  // Writes the trailer and closes the file. False, with the reason, if the
  // file could not be completed (it then ends after the last whole frame).
  // Does nothing when not open.
  bool Finish(std::string* error);

  const std::string& path() const { return path_; }
  int64_t frames() const { return frames_; }
  // Bytes in the file up to the end of the last whole frame.
  int64_t bytes() const { return good_size_; }

  // The delay of frame k (counted from 1) of a recording at fps frames a
  // second, in hundredths: frame k ends at floor(100 k / fps), so that the
  // delays (3, 3, 4, ... at 30) add up to the length of the frames recorded,
  // but never more than the 65,535 a GIF's delay can hold.
  static int FrameDelay(double fps, int64_t k);

 private:
  // Takes the open file fd, to be named path.
  void Start(int fd, const std::string& path);
  static int Collect(GifFileType* gif, const uint8_t* data, int length);
  bool WriteHeader(const Palette& palette);
  bool WriteFrame(const FrameView& frame, int delay_cs);
  // Writes out what giflib has produced since the last flush.
  bool Flush();
  // Ends the file after a failed write: cut back to the last whole frame,
  // then the trailer; closes it.
  void Abandon();
  // Closes a file of no frames: a temporary file, or a numbered one it
  // made, is removed.
  void Discard();
  void CloseGif();
  std::string Reason(const char* what) const;

  int fd_ = -1;
  GifFileType* gif_ = nullptr;
  std::string path_;
  std::string temp_;    // until the first frame: the file written, beside target_
  std::string target_;  // the file the temporary one replaces
  bool made_ = false;   // path_ is a file this recorder made
  bool header_written_ = false;
  bool discard_ = false;  // closing after a failure: giflib's output goes nowhere
  int gif_error_ = 0;     // giflib's error code of the last failure, 0 if none
  int os_error_ = 0;      // errno of the last failed write, 0 if none
  int64_t frames_ = 0;
  int64_t written_ = 0;           // bytes written to the file
  int64_t good_size_ = 0;         // file size after the header or the last whole frame
  std::vector<uint8_t> pending_;  // giflib's output since the last flush
  Palette global_{};
  // The frame before, to find what changed.
  std::vector<uint8_t> previous_;
  Palette previous_palette_{};
  FrameChanges changes_;       // between the frame and the one before
  std::vector<uint8_t> line_;  // giflib masks the line it is given in place
};

}  // namespace spiral
