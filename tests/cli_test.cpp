// The whole program, headless, driven from its command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;
using testing::ReadPng;
using testing::RowText;
using testing::RunResult;
using testing::RunSpiral;
using testing::TempPath;

struct Shot {
  RunResult run;
  IndexedImage image;
};

// Runs headless with a key script, keeping the screen at the end.
Shot RunHeadless(const std::string& keys, std::vector<std::string> extra = {}) {
  const std::string png = TempPath(".png");
  std::vector<std::string> args = {"--headless", "--keys", keys, "--screenshot", png};
  args.insert(args.end(), extra.begin(), extra.end());
  Shot shot;
  shot.run = RunSpiral(args);
  std::string error;
  EXPECT_TRUE(ReadPng(png, &shot.image, &error)) << error;
  std::remove(png.c_str());
  return shot;
}

bool AllBlack(const IndexedImage& image) {
  for (uint8_t p : image.pixels)
    if (p != 0) return false;
  return true;
}

TEST(CommandLine, CountsRunWithoutFault) {
  for (const char* count : {"0", "-5", "10.5", "10.7", "1", "400", "400.4", "400.6", "1000"}) {
    SCOPED_TRACE(count);
    const Shot shot = RunHeadless(std::string(count) + "{Enter}", {"--frames", "30"});
    EXPECT_EQ(shot.run.status, 0) << shot.run.err;
    EXPECT_EQ(shot.run.err, "");
    ASSERT_EQ(shot.image.pixels.size(), size_t{kScreenWidth * kScreenHeight});
    const bool has_dots = !AllBlack(shot.image);
    EXPECT_EQ(has_dots, std::stod(count) >= 1) << "dots drawn";
  }
}

TEST(CommandLine, FramesZeroEndsBeforeAnyFrame) {
  const Shot shot = RunHeadless("25{Enter}", {"--frames", "0"});
  EXPECT_EQ(shot.run.status, 0);
  EXPECT_TRUE(AllBlack(shot.image)) << "the prompt was cleared and nothing drawn";
  // The cool ramp is loaded before the first frame: attribute 15 is (60, 60, 62).
  ASSERT_GE(shot.image.plte.size(), 16u);
  EXPECT_EQ(shot.image.plte[15], (std::array<uint8_t, 3>{243, 243, 251}));
}

TEST(CommandLine, F10AtThePromptEndsRightAfterEnter) {
  const Shot shot = RunHeadless("1{F10}{Shift+F10}2{Enter}");
  EXPECT_EQ(shot.run.status, 0) << shot.run.err;
  EXPECT_EQ(RowText(shot.image.pixels.data(), 1), "Points to display(max 400)? 12");
  EXPECT_EQ(RowText(shot.image.pixels.data(), 2), "");
}

TEST(CommandLine, BreakAtThePromptIsAFatalError) {
  for (const char* key : {"{Ctrl+C}", "{Break}"}) {
    SCOPED_TRACE(key);
    const Shot shot = RunHeadless(std::string("12") + key);
    EXPECT_EQ(shot.run.status, 1);
    EXPECT_NE(shot.run.err.find("*Break*"), std::string::npos) << shot.run.err;
    EXPECT_EQ(RowText(shot.image.pixels.data(), 1), "Points to display(max 400)? 12*Break*");
  }
}

TEST(CommandLine, ScriptEndingAtThePromptStopsTheRun) {
  const Shot shot = RunHeadless("12");
  EXPECT_EQ(shot.run.status, 3);
  EXPECT_NE(shot.run.err.find("key script ended"), std::string::npos) << shot.run.err;
  EXPECT_EQ(RowText(shot.image.pixels.data(), 1), "Points to display(max 400)? 12");
  const RunResult no_keys = RunSpiral({"--headless"});
  EXPECT_EQ(no_keys.status, 3);
}

TEST(CommandLine, BadOptionsAreRefusedWithUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--frames", "12x"}, "--frames needs a whole number"},
      {{"--fps", "0"}, "--fps needs a number above 0"},
      {{"--scale", "99"}, "--scale needs a whole number from 1 to 16"},
      {{"--keys", "12{Bogus}"}, "unknown key {Bogus}"},
      {{"--keys", "{wait x}"}, "bad wait {wait x}"},
      {{"--keys", "12{Enter"}, "never closed"},
      {{"--keys", "{Hyper+F1}"}, "unknown key {Hyper+F1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = RunSpiral(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: spiral"), std::string::npos);
    // One line of error, then the usage.
    EXPECT_EQ(r.err.find("spiral: "), 0u);
  }
}

TEST(CommandLine, FrameCapHoldsTheRateDown) {
  // Two timer periods pass before the first figures show.
  const Shot shot = RunHeadless("5{Enter}{wait 2600}{F10}", {"--fps", "20"});
  EXPECT_EQ(shot.run.status, 0) << shot.run.err;
  const std::string line = RowText(shot.image.pixels.data(), 1);
  ASSERT_EQ(line.substr(0, 4), "FPS:") << line;
  const double fps = std::stod(line.substr(4));
  // 20 frames a second is 19.77 a timer period; a busy machine may fall short.
  EXPECT_LE(fps, 20.0);
  EXPECT_GE(fps, 5.0);
}

TEST(CommandLine, HelpAndVersionSucceed) {
  EXPECT_EQ(RunSpiral({"--help"}).status, 0);
  EXPECT_EQ(RunSpiral({"--version"}).status, 0);
}

TEST(CommandLine, TerminationSignalEndsAHeadlessRunCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string png = TempPath(".png");
    const pid_t pid = fork();
    if (pid == 0) {
      freopen("/dev/null", "r", stdin);
      execl(SPIRAL_BINARY, SPIRAL_BINARY, "--headless", "--keys", "50{Enter}", "--screenshot",
            png.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of ending";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(ReadPng(png, &image, &error)) << "no screenshot on the way out: " << error;
    EXPECT_FALSE(AllBlack(image));
    std::remove(png.c_str());
  }
}

}  // namespace
}  // namespace spiral
