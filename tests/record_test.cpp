// Recordings read back with giflib's own decoder: every frame, put together
// on its canvas as a viewer does, against the screen it was taken from.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/frame/frame.h"
#include "platform/frame/gif_recorder.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;
using testing::ReadPng;
using testing::RowText;
using testing::RunResult;
using testing::RunSpiral;
using testing::TempPath;

using Rgb8 = std::array<uint8_t, 3>;
constexpr int kPixels = kScreenWidth * kScreenHeight;

// One frame of a GIF as a viewer shows it: the canvas after the frame is
// drawn over the frames before, by index and by colour.
struct ShownFrame {
  std::vector<uint8_t> index;  // the index last drawn at each pixel
  std::vector<Rgb8> colour;    // the colour shown at each pixel
  std::vector<Rgb8> table;     // the frame's colour table, local or global
  bool local_table = false;
  int left = 0, top = 0, width = 0, height = 0;
  int delay_cs = 0;
};

// Decodes path with giflib and calls each_frame(k, frame) for k = 1, 2, ...
// Returns the number of frames, or -1 with *error if the file is not a
// whole, valid GIF of 640 x 480 frames.
int DecodeGif(const std::string& path,
              const std::function<void(int, const ShownFrame&)>& each_frame, std::string* error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) {
    *error = std::string("open: ") + GifErrorString(code);
    return -1;
  }
  int frames = -1;
  if (DGifSlurp(gif) == GIF_ERROR) {
    *error = std::string("decode: ") + GifErrorString(gif->Error);
  } else if (gif->SWidth != kScreenWidth || gif->SHeight != kScreenHeight) {
    *error = "screen of " + std::to_string(gif->SWidth) + " x " + std::to_string(gif->SHeight);
  } else {
    ShownFrame shown;
    shown.index.assign(kPixels, 0);
    shown.colour.assign(kPixels, Rgb8{0, 0, 0});
    frames = gif->ImageCount;
    for (int k = 0; k < gif->ImageCount; ++k) {
      const SavedImage& image = gif->SavedImages[k];
      GraphicsControlBlock control{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, k, &control);
      const ColorMapObject* map =
          image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      EXPECT_NE(map, nullptr) << "frame " << k + 1;
      EXPECT_NE(control.DisposalMode, DISPOSE_BACKGROUND) << "frame " << k + 1;
      EXPECT_NE(control.DisposalMode, DISPOSE_PREVIOUS) << "frame " << k + 1;
      if (!map) break;
      shown.table.clear();
      for (int i = 0; i < map->ColorCount; ++i)
        shown.table.push_back(Rgb8{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
      shown.local_table = image.ImageDesc.ColorMap != nullptr;
      shown.left = image.ImageDesc.Left;
      shown.top = image.ImageDesc.Top;
      shown.width = image.ImageDesc.Width;
      shown.height = image.ImageDesc.Height;
      shown.delay_cs = control.DelayTime;
      for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
          const uint8_t v = image.RasterBits[y * shown.width + x];
          if (v == control.TransparentColor) continue;
          const int at = (shown.top + y) * kScreenWidth + shown.left + x;
          shown.index[at] = v;
          shown.colour[at] = v < shown.table.size() ? shown.table[v] : Rgb8{1, 2, 3};
        }
      }
      each_frame(k + 1, shown);
    }
  }
  DGifCloseFile(gif, &code);
  return frames;
}

// The text cells of the rate lines: the top two rows, 20 columns wide.
bool InRateCorner(int at) {
  return at / kScreenWidth < 32 && at % kScreenWidth < 160;
}

// Expects the frame to show the screenshot: the same attributes, the same
// palette, so the same colours. The rate lines' corner is left out where
// skip_corner, since their figures follow real time.
void ExpectShows(const ShownFrame& frame, const IndexedImage& shot, bool skip_corner) {
  ASSERT_EQ(shot.pixels.size(), size_t{kPixels});
  ASSERT_GE(shot.plte.size(), size_t{kPaletteSize});
  ASSERT_GE(frame.table.size(), size_t{kPaletteSize});
  for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(frame.table[i], shot.plte[i]) << "entry " << i;
  int differing = 0, first = -1;
  for (int at = 0; at < kPixels; ++at) {
    if (skip_corner && InRateCorner(at)) continue;
    const uint8_t a = shot.pixels[at];
    if (frame.index[at] != a || frame.colour[at] != shot.plte[a]) {
      if (first < 0) first = at;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "first at column " << first % kScreenWidth << ", row "
                          << first / kScreenWidth;
}

IndexedImage Screenshot(const std::string& keys, int64_t frames) {
  const std::string png = TempPath(".png");
  const RunResult run = RunSpiral(
      {"--headless", "--keys", keys, "--frames", std::to_string(frames), "--screenshot", png});
  EXPECT_EQ(run.status, 0) << run.err;
  IndexedImage image;
  std::string error;
  EXPECT_TRUE(ReadPng(png, &image, &error)) << error;
  std::remove(png.c_str());
  return image;
}

off_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST(Record, EveryFrameIsTheScreenOfItsFrameNumber) {
  const std::string gif = TempPath(".gif");
  const RunResult run =
      RunSpiral({"--headless", "--keys", "400{Enter}", "--frames", "40", "--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string error;
  const int frames = DecodeGif(
      gif,
      [](int k, const ShownFrame& frame) {
        SCOPED_TRACE("frame " + std::to_string(k));
        ExpectShows(frame, Screenshot("400{Enter}", k), true);
        if (k > 1) {
          const int area = frame.width * frame.height;
          EXPECT_LT(area, kPixels) << "only what changed is stored";
        }
      },
      &error);
  EXPECT_EQ(frames, 40) << error;
  std::remove(gif.c_str());
}

TEST(Record, FrameDelaysFollowTheCap) {
  struct Case {
    std::vector<std::string> fps;
    std::vector<int> delays;  // of frames 1, 2, ...
  } cases[] = {
      {{}, {3, 3, 4, 3, 3, 4, 3, 3, 4, 3}},
      {{"--fps", "20"}, {5, 5, 5, 5, 5, 5}},
      {{"--fps", "7.5"}, {13, 13, 14, 13, 13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps.empty() ? "no --fps" : c.fps[1]);
    const std::string gif = TempPath(".gif");
    std::vector<std::string> args = {
        "--headless", "--keys", "3{Enter}", "--frames", std::to_string(c.delays.size()),
        "--record",   gif};
    args.insert(args.end(), c.fps.begin(), c.fps.end());
    const RunResult run = RunSpiral(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> delays;
    std::string error;
    DecodeGif(
        gif, [&](int, const ShownFrame& frame) { delays.push_back(frame.delay_cs); }, &error);
    EXPECT_EQ(delays, c.delays) << error;
    std::remove(gif.c_str());
  }
}

TEST(Record, CapsTheRateAtThirtyWithoutFps) {
  // Two timer periods pass before the first figures show.
  const std::string png = TempPath(".png"), gif = TempPath(".gif");
  const RunResult run = RunSpiral(
      {"--headless", "--keys", "5{Enter}{wait 2600}{F10}", "--screenshot", png, "--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  IndexedImage shot;
  std::string error;
  ASSERT_TRUE(ReadPng(png, &shot, &error)) << error;
  const std::string line = RowText(shot.pixels.data(), 1);
  ASSERT_EQ(line.substr(0, 4), "FPS:") << line;
  // 30 frames a second is 29.66 a timer period; a busy machine may fall short.
  EXPECT_LE(std::stod(line.substr(4)), 30.0);
  std::string gif_error;
  EXPECT_GT(DecodeGif(
                gif, [](int, const ShownFrame&) {}, &gif_error),
            0)
      << gif_error;
  std::remove(png.c_str());
  std::remove(gif.c_str());
}

TEST(Record, PathThatCannotBeCreatedIsACommandLineError) {
  const RunResult run = RunSpiral(
      {"--headless", "--keys", "5{Enter}", "--frames", "3", "--record", "/nonexistent-dir/x.gif"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("spiral: --record: cannot create /nonexistent-dir/x.gif"),
            std::string::npos)
      << run.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--record"}, std::vector<std::string>{"--record", ""}}) {
    const RunResult bad = RunSpiral(args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--record needs a"), std::string::npos) << bad.err;
  }
}

// Runs the program with args and a limit on the size of the files it
// writes, as a full disk would set one; returns its status and standard
// error.
RunResult RunWithFileLimit(const std::vector<std::string>& args, rlim_t limit) {
  return testing::RunSpiralWith(args, [limit] {
    // A write beyond the limit then fails with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
  });
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Record, FailedWriteCutsTheRecordingAndTheRunGoesOn) {
  // 400 points take some 4 KB a frame: 100 KB holds about twenty of the sixty.
  constexpr rlim_t kLimit = 100000;
  const std::string gif = TempPath(".gif"), png = TempPath(".png");
  const RunResult run = RunWithFileLimit({"--headless", "--keys", "400{Enter}", "--frames", "60",
                                          "--fps", "1000", "--record", gif, "--screenshot", png},
                                         kLimit);
  // The run went on to its sixtieth frame, and its status says that the
  // recording could not be completed.
  EXPECT_EQ(run.status, 1) << run.err;
  IndexedImage end;
  std::string png_error;
  ASSERT_TRUE(ReadPng(png, &end, &png_error)) << png_error;
  std::remove(png.c_str());
  const IndexedImage sixtieth = Screenshot("400{Enter}", 60);
  EXPECT_EQ(end.pixels, sixtieth.pixels);
  EXPECT_EQ(Count(run.err, "recording cut"), 1u) << run.err;
  EXPECT_NE(run.err.find("cannot write " + gif + ": File too large"), std::string::npos) << run.err;
  EXPECT_LE(FileSize(gif), static_cast<off_t>(kLimit));
  // What was written is a whole GIF, and its frames are the program's.
  std::string error;
  ShownFrame last;
  const int frames = DecodeGif(
      gif, [&](int, const ShownFrame& frame) { last = frame; }, &error);
  ASSERT_GT(frames, 0) << error;
  EXPECT_LT(frames, 60);
  EXPECT_NE(run.err.find("after " + std::to_string(frames) + " frames"), std::string::npos)
      << run.err;
  ExpectShows(last, Screenshot("400{Enter}", frames), true);
  std::remove(gif.c_str());

  // A device that takes nothing: the first frame fails, the run goes on.
  const RunResult full =
      RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "5", "--record", "/dev/full"});
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_EQ(Count(full.err, "recording cut after 0 frames"), 1u) << full.err;
}

TEST(Record, EndsWithAWholeGifByEveryPath) {
  const std::string gif = TempPath(".gif");
  const pid_t pid = testing::StartSpiral({"--headless", "--keys", "400{Enter}", "--record", gif});
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string error;
  EXPECT_GT(DecodeGif(
                gif, [](int, const ShownFrame&) {}, &error),
            0)
      << error;
  std::remove(gif.c_str());

  // A GIF needs a frame: a run that ends before its first leaves no file.
  for (const std::vector<std::string>& end :
       {std::vector<std::string>{"--keys", "{F10}5{Enter}"},
        std::vector<std::string>{"--keys", "5{Enter}", "--frames", "0"}}) {
    SCOPED_TRACE(end[1]);
    std::vector<std::string> args = {"--headless", "--record", gif};
    args.insert(args.end(), end.begin(), end.end());
    const RunResult run = RunSpiral(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("nothing recorded into " + gif), std::string::npos) << run.err;
    EXPECT_EQ(FileSize(gif), -1);
  }
}

// A folder of its own for a test, removed with what is in it.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/spiral-folder-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~Folder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs the program in this folder.
  RunResult Run(const std::vector<std::string>& args) const {
    return testing::RunSpiralWith(args, [this] {
      if (chdir(path_.c_str()) != 0) _exit(99);
    });
  }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return f ? ss.str() : "(missing)";
}

TEST(Record, AnExistingFileIsReplacedOnlyOnceThereIsAFrame) {
  // Every end before the first frame leaves the file there as it was, and
  // nothing beside it.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    bool signal_at_prompt;
  } cases[] = {
      {"--frames 0", {"--keys", "400{Enter}", "--frames", "0"}, 0, false},
      {"F10 at the prompt", {"--keys", "{F10}5{Enter}"}, 0, false},
      {"the key script ran out", {"--keys", "12"}, 3, false},
      {"Ctrl+C at the prompt", {"--keys", "12{Ctrl+C}"}, 1, false},
      {"SIGTERM at the prompt", {"--keys", "{wait 10000}"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    const std::string gif = folder.At("keep.gif");
    { std::ofstream(gif) << "older"; }
    ASSERT_EQ(chmod(gif.c_str(), 0640), 0);
    std::vector<std::string> args = {"--headless", "--record", gif};
    args.insert(args.end(), c.args.begin(), c.args.end());
    int status = -1;
    if (c.signal_at_prompt) {
      const pid_t pid = testing::StartSpiral(args, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(pid, SIGTERM);
      int wait_status = 0;
      waitpid(pid, &wait_status, 0);
      if (WIFEXITED(wait_status)) status = WEXITSTATUS(wait_status);
    } else {
      status = RunSpiral(args).status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadAll(gif), "older");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.gif"});
  }

  // With a frame the recording takes the file's place, keeping its
  // permissions.
  Folder folder;
  const std::string gif = folder.At("keep.gif");
  { std::ofstream(gif) << "older"; }
  ASSERT_EQ(chmod(gif.c_str(), 0640), 0);
  const RunResult run =
      RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "3", "--record", gif});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string error;
  EXPECT_EQ(DecodeGif(
                gif, [](int, const ShownFrame&) {}, &error),
            3)
      << error;
  struct stat st {};
  ASSERT_EQ(stat(gif.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"keep.gif"});
}

TEST(Record, FifoNobodyReadsIsACommandLineError) {
  Folder folder;
  const std::string fifo = folder.At("fifo.gif");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A run that waited for a reader would be ended by the timeout.
  const RunResult run = testing::RunSpiralWith(
      {"--headless", "--keys", "5{Enter}", "--frames", "3", "--record", fifo}, nullptr, 10);
  EXPECT_EQ(run.status, 2) << "-1: it waited for a reader";
  EXPECT_NE(run.err.find("--record: cannot create " + fifo + ": no program reads the FIFO"),
            std::string::npos)
      << run.err;
}

// Presses of F9 faster than the frames each start or stop a recording.
TEST(Record, EveryPressOfF9Counts) {
  Folder folder;
  std::string keys = "5{Enter}{wait 100}";
  for (int press = 0; press < 20; ++press) keys += "{F9}";
  // Ended by its last frame, long after the presses, however slowly the
  // frames come.
  keys += "{wait 20000}{F10}";
  const RunResult run =
      folder.Run({"--headless", "--fps", "100", "--frames", "100", "--keys", keys});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected;
  for (int n = 1; n <= 10; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "spiral-%04d.gif", n);
    expected.push_back(name);
    std::string error;
    EXPECT_GE(DecodeGif(
                  folder.At(name), [](int, const ShownFrame&) {}, &error),
              1)
        << name << ": " << error;
  }
  EXPECT_EQ(folder.Names(), expected) << run.err;

  // Two presses in one frame period: a recording of one frame, said in
  // the singular.
  Folder one;
  const RunResult single = one.Run(
      {"--headless", "--fps", "5", "--frames", "4", "--keys", "5{Enter}{F9}{F9}{wait 20000}{F10}"});
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_NE(single.err.find("spiral: recorded 1 frame into spiral-0001.gif\n"), std::string::npos)
      << single.err;
  std::string error;
  EXPECT_EQ(DecodeGif(
                one.At("spiral-0001.gif"), [](int, const ShownFrame&) {}, &error),
            1)
      << error;
}

// Programs saving numbered screenshots and recordings in one folder at the
// same time never take each other's names: every file is kept, whole.
TEST(Record, ProgramsSharingAFolderKeepAllTheirNumberedFiles) {
  Folder folder;
  constexpr int kPrograms = 4, kShots = 25, kRecordings = 3;
  std::string keys = "400{Enter}{wait 50}";
  for (int k = 0; k < kShots; ++k) keys += "{F12}";
  for (int k = 0; k < kRecordings; ++k) keys += "{F9}{wait 20}{F9}{wait 20}";
  // The run ends at its last frame, long after the presses, which are taken
  // one a frame however slowly the frames come (a sanitized build, a busy
  // machine): an F10 soon after the last press could end it first.
  keys += "{wait 20000}{F10}";
  std::vector<pid_t> pids;
  for (int p = 0; p < kPrograms; ++p) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(99);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 2);
      alarm(30);
      execl(SPIRAL_BINARY, SPIRAL_BINARY, "--headless", "--fps", "200", "--frames", "400", "--keys",
            keys.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  int pngs = 0, gifs = 0;
  for (const std::string& name : folder.Names()) {
    std::string error;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".png") {
      IndexedImage image;
      EXPECT_TRUE(ReadPng(folder.At(name), &image, &error)) << name << ": " << error;
      ++pngs;
    } else if (name.size() > 4 && name.substr(name.size() - 4) == ".gif") {
      EXPECT_GE(DecodeGif(
                    folder.At(name), [](int, const ShownFrame&) {}, &error),
                1)
          << name << ": " << error;
      ++gifs;
    } else {
      ADD_FAILURE() << "left behind: " << name;
    }
  }
  EXPECT_EQ(pngs, kPrograms * kShots);
  EXPECT_EQ(gifs, kPrograms * kRecordings);
}

// What a frame shows, as one number: its attributes and colours.
uint64_t FrameHash(const ShownFrame& frame) {
  uint64_t h = 1469598103934665603u;
  const auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211u;
  };
  mix(frame.index.data(), frame.index.size());
  mix(frame.colour.front().data(), frame.colour.size() * 3);
  return h;
}

// {F9} in a key script records headless as the window's F9 does: a numbered
// GIF in the current folder, of the frames between the two presses, each
// the screen of its frame number.
TEST(Record, F9InAKeyScriptRecordsTheFramesBetweenThePresses) {
  char dir_template[] = "/tmp/spiral-f9-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  // At 100 frames a second the presses come around frames 50 and 100.
  const RunResult run =
      testing::RunSpiralWith({"--headless", "--fps", "100", "--keys",
                              "400{Enter}{wait 500}{F9}{wait 500}{F9}{wait 200}{F10}"},
                             [&dir] {
                               if (chdir(dir.c_str()) != 0) _exit(99);
                             });
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string gif = dir + "/spiral-0001.gif";
  EXPECT_NE(run.err.find("recording spiral-0001.gif (F9 stops)"), std::string::npos) << run.err;
  long long said = -1;
  const size_t at = run.err.find("recorded ");
  ASSERT_NE(at, std::string::npos) << run.err;
  ASSERT_EQ(std::sscanf(run.err.c_str() + at, "recorded %lld frames into spiral-0001.gif", &said),
            1)
      << run.err;

  std::vector<uint64_t> recorded;
  std::string error;
  const int frames = DecodeGif(
      gif, [&](int, const ShownFrame& frame) { recorded.push_back(FrameHash(frame)); }, &error);
  ASSERT_EQ(frames, said) << error;
  ASSERT_GT(frames, 10);
  EXPECT_EQ(FileSize(dir + "/spiral-0002.gif"), -1);

  // Every frame from the first on, recorded in one run, tells which frame
  // numbers the presses fell on.
  const std::string all = TempPath(".gif");
  const RunResult whole = RunSpiral({"--headless", "--fps", "1000000", "--keys", "400{Enter}",
                                     "--frames", "300", "--record", all});
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::vector<uint64_t> every;
  DecodeGif(
      all, [&](int, const ShownFrame& frame) { every.push_back(FrameHash(frame)); }, &error);
  std::remove(all.c_str());
  size_t first = 0;
  while (first < every.size() && every[first] != recorded[0]) ++first;
  ASSERT_LT(first + recorded.size(), every.size())
      << "the recording's first frame is no frame 1-300";
  for (size_t k = 0; k < recorded.size(); ++k)
    EXPECT_EQ(recorded[k], every[first + k]) << "recorded frame " << k + 1;

  // The first and the last are the screenshots of their frame numbers.
  const std::pair<int, int64_t> ends[] = {{1, static_cast<int64_t>(first) + 1},
                                          {frames, static_cast<int64_t>(first) + frames}};
  DecodeGif(
      gif,
      [&](int k, const ShownFrame& frame) {
        for (const auto& [index, number] : ends) {
          if (k != index) continue;
          SCOPED_TRACE("frame " + std::to_string(number));
          ExpectShows(frame, Screenshot("400{Enter}", number), false);
        }
      },
      &error);
  std::remove(gif.c_str());
  rmdir(dir.c_str());
}

// The recorder on its own, with frames made by hand: what a palette change
// does to pixels drawn before, and what an unchanged frame stores.
class GifRecorderTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  void Put(int x, int y, uint8_t attribute) { pixels[y * kScreenWidth + x] = attribute; }
  void Add() {
    std::string error;
    ASSERT_TRUE(recorder.AddFrame(FrameView{pixels.data(), &palette}, 4, &error)) << error;
    std::vector<uint8_t> p(pixels.begin(), pixels.end());
    sent.push_back({p, palette});
  }

  std::string path = TempPath(".gif");
  GifRecorder recorder;
  std::array<uint8_t, kPixels> pixels{};
  Palette palette{};
  std::vector<std::pair<std::vector<uint8_t>, Palette>> sent;
};

TEST_F(GifRecorderTest, EveryFrameShowsItsOwnColours) {
  std::string error;
  ASSERT_TRUE(recorder.Open(path, &error)) << error;
  for (int i = 0; i < kPaletteSize; ++i)
    palette[i] = Rgb6{static_cast<uint8_t>(i * 4), static_cast<uint8_t>(63 - i), 21};
  const Palette first = palette;
  Put(10, 10, 5);
  Put(600, 400, 5);
  Put(320, 240, 7);
  Add();  // 1: whole
  palette[5] = Rgb6{63, 0, 0};
  Add();  // 2: only the palette: both attribute-5 pixels recoloured
  palette = first;
  Put(300, 200, 9);
  Add();  // 3: back to the first palette, one more pixel
  Add();  // 4: nothing changed
  Put(639, 479, 3);
  Put(0, 0, 0);  // unchanged value
  Add();         // 5: the bottom right corner
  ASSERT_TRUE(recorder.Finish(&error)) << error;
  EXPECT_EQ(recorder.frames(), 5);
  EXPECT_EQ(recorder.bytes(), FileSize(path) - 1);  // the trailer

  struct Expect {
    bool local_table;
    int left, top, width, height;
  } expect[] = {
      {false, 0, 0, 640, 480}, {true, 10, 10, 591, 391}, {false, 10, 10, 591, 391},
      {false, 0, 0, 1, 1},     {false, 639, 479, 1, 1},
  };
  const int frames = DecodeGif(
      path,
      [&](int k, const ShownFrame& frame) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Expect& e = expect[k - 1];
        EXPECT_EQ(frame.local_table, e.local_table);
        EXPECT_EQ(frame.left, e.left);
        EXPECT_EQ(frame.top, e.top);
        EXPECT_EQ(frame.width, e.width);
        EXPECT_EQ(frame.height, e.height);
        EXPECT_EQ(frame.delay_cs, 4);
        const auto& [p, pal] = sent[k - 1];
        IndexedImage shot;
        shot.pixels = p;
        for (const Rgb6& c : pal)
          shot.plte.push_back(Rgb8{Expand6(c.r), Expand6(c.g), Expand6(c.b)});
        ExpectShows(frame, shot, false);
      },
      &error);
  EXPECT_EQ(frames, 5) << error;
}

TEST_F(GifRecorderTest, FailedWriteClosesTheFile) {
  std::string error;
  EXPECT_FALSE(recorder.Open("/nonexistent-dir/x.gif", &error));
  EXPECT_NE(error.find("cannot create /nonexistent-dir/x.gif"), std::string::npos) << error;
  ASSERT_TRUE(recorder.Open("/dev/full", &error)) << error;
  EXPECT_FALSE(recorder.AddFrame(FrameView{pixels.data(), &palette}, 3, &error));
  EXPECT_NE(error.find("cannot write /dev/full: No space left on device"), std::string::npos)
      << error;
  EXPECT_FALSE(recorder.IsOpen());
  EXPECT_FALSE(recorder.AddFrame(FrameView{pixels.data(), &palette}, 3, &error));
}

TEST(GifFrameDelay, SpreadsTheHundredthsOverTheFrames) {
  struct Case {
    double fps;
    std::vector<int> delays;
  } cases[] = {
      {30, {3, 3, 4, 3, 3, 4}},
      {25, {4, 4, 4, 4}},
      {7.5, {13, 13, 14, 13, 13, 14}},
      {60, {1, 2, 2, 1, 2, 2}},
      {1, {100, 100}},
      // A GIF's delay has 16 bits: longer frames show for the longest it holds.
      {0.001953125, {51200, 51200}},
      {0.0015, {65535, 65535}},
      {1e-9, {65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    std::vector<int> delays;
    for (int64_t k = 1; k <= static_cast<int64_t>(c.delays.size()); ++k)
      delays.push_back(GifRecorder::FrameDelay(c.fps, k));
    EXPECT_EQ(delays, c.delays);
  }
  // Ten seconds at 30 frames a second last ten seconds.
  int total = 0;
  for (int64_t k = 1; k <= 300; ++k) total += GifRecorder::FrameDelay(30, k);
  EXPECT_EQ(total, 1000);
}

}  // namespace
}  // namespace spiral
