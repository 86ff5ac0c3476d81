// The whole program, headless, driven from its command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame/frame.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;
using testing::ReadPng;
using testing::RowText;
using testing::RunResult;
using testing::RunSpiral;
using testing::RunSpiralWith;
using testing::StartSpiral;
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

// Waits until the process pid has blocked SIGTERM, that is until its main
// has begun: a signal before then ends it as any program would.
bool WaitUntilSignalsBlocked(pid_t pid) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return false;
    char line[256];
    unsigned long long blocked = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "SigBlk: %llx", &blocked) == 1) break;
    std::fclose(f);
    // SIGUSR1 is never blocked by the program: a mask that holds it too is
    // a runtime's passing one around the start of a thread.
    const auto bit = [](int sig) { return 1ull << (sig - 1); };
    if ((blocked & bit(SIGTERM)) && !(blocked & bit(SIGUSR1))) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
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

TEST(CommandLine, BadOptionsAreRefusedInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--frames", "12x"}, "--frames needs a whole number"},
      {{"--fps", "-1"}, "--fps needs a number of 0 (no cap) or more"},
      {{"--scale", "99"}, "--scale needs a whole number from 1 to 16"},
      {{"--keys", "12{Bogus}"}, "unknown key {Bogus}"},
      {{"--keys", "{wait x}"}, "bad wait {wait x}"},
      {{"--keys", "12{Enter"}, "never closed"},
      {{"--keys", "{Hyper+F1}"}, "unknown key {Hyper+F1}"},
      {{"--count", "12x"}, "--count needs one number, as the prompt takes it, not '12x'"},
      {{"-window-id", "0"}, "-window-id needs a window id"},
      {{"--report", ""}, "--report needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = RunSpiral(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // One line of error and where to look, not the whole help.
    EXPECT_EQ(r.err.find("spiral: "), 0u);
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "try 'spiral --help' for the options\n");
  }
}

// --count takes the count the prompt would, without asking: the screen is
// the same as after typing it, and --fps 0 is no cap.
TEST(CommandLine, CountOptionAsksNothing) {
  for (const char* count : {"400", "12", "2.5", "1e2"}) {
    SCOPED_TRACE(count);
    const Shot typed = RunHeadless(std::string(count) + "{Enter}", {"--frames", "40"});
    const Shot given = RunHeadless("", {"--count", count, "--frames", "40", "--fps", "0"});
    EXPECT_EQ(given.run.status, 0) << given.run.err;
    EXPECT_EQ(given.image.pixels, typed.image.pixels);
    EXPECT_EQ(given.image.plte, typed.image.plte);
  }
}

// --report writes one JSON object of the run, by any path of its end.
TEST(CommandLine, ReportSaysHowTheRunWent) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* holds;
  } cases[] = {
      {{"--count", "400", "--frames", "250"}, 0, R"("count": 400, "frames": 250, )"},
      {{"--keys", "7{Enter}{wait 100}{F10}"}, 0, R"("count": 7, )"},
      {{"--keys", "7"}, 3, R"("ended": "the key script ended")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--headless", "--report", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = TempPath(".json");
    const RunResult r = RunSpiralWith(args, [&out] {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 1);
      close(fd);
    });
    EXPECT_EQ(r.status, c.status) << r.err;
    std::FILE* f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[1024] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    std::fclose(f);
    std::remove(out.c_str());
    const std::string json = line;
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
    EXPECT_NE(json.find(c.holds), std::string::npos) << json;
    EXPECT_NE(json.find("\"status\": " + std::to_string(c.status) + "}"), std::string::npos)
        << json;
    for (const char* key : {"\"seconds\": ", "\"frames_per_second\": ",
                            "\"point_steps_per_second\": ", "\"code_level\": \"x86-64"})
      EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
  }
  // The frame limit is the frames done.
  const RunResult limited =
      RunSpiral({"--headless", "--count", "5", "--frames", "33", "--report", "/dev/full"});
  EXPECT_EQ(limited.status, 1);
  EXPECT_NE(limited.err.find("spiral: --report: cannot write /dev/full"), std::string::npos)
      << limited.err;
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

// Under a cap of a frame every two seconds the first frame comes at once:
// the screen half a second after Enter is that of frame 1, as uncapped.
TEST(CommandLine, FrameCapDrawsTheFirstFrameAtOnce) {
  const Shot capped = RunHeadless("7{Enter}{wait 500}{F10}", {"--fps", "0.5"});
  const Shot uncapped = RunHeadless("7{Enter}", {"--frames", "1"});
  EXPECT_EQ(capped.run.status, 0) << capped.run.err;
  EXPECT_EQ(uncapped.run.status, 0) << uncapped.run.err;
  EXPECT_EQ(capped.image.pixels, uncapped.image.pixels);
  EXPECT_EQ(capped.image.plte, uncapped.image.plte);
}

TEST(CommandLine, HelpAndVersionSucceedOnlyWhenWritten) {
  struct Case {
    const char* output;  // where standard output goes; nullptr: closed
    int status;
  } cases[] = {{"/dev/null", 0}, {"/dev/full", 1}, {nullptr, 1}};
  for (const char* option : {"--help", "--version"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option) + " > " + (c.output ? c.output : "closed"));
      const RunResult r = RunSpiralWith({option}, [&c] {
        if (c.output) {
          const int fd = open(c.output, O_WRONLY);
          dup2(fd, 1);
          close(fd);
        } else {
          close(1);
        }
      });
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(CommandLine, FailedScreenshotKeepsTheTargetAndSaysWhy) {
  const std::string link = TempPath(".png");
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  const RunResult r =
      RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "10", "--screenshot", link});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write " + link + ": " + std::strerror(ENOSPC)), std::string::npos)
      << r.err;
  struct stat st;
  EXPECT_EQ(lstat(link.c_str(), &st), 0) << "the link was removed";
  std::remove(link.c_str());
}

TEST(CommandLine, ClosedStandardStreamsAreOpenedOnDevNull) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
    alarm(20);
    execl(SPIRAL_BINARY, SPIRAL_BINARY, "--headless", "--keys", "{wait 10000}",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Once the program runs (its threads are up, which before took the free
  // numbers), each of 0-2 is /dev/null.
  std::vector<std::string> targets(3);
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::error_code ec;
    bool all = true;
    for (int fd = 0; fd <= 2; ++fd) {
      const auto target = std::filesystem::read_symlink(
          "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec);
      targets[fd] = ec ? "(closed)" : target.string();
      all = all && targets[fd] == "/dev/null";
    }
    if (all && attempt >= 20) break;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(targets, std::vector<std::string>(3, "/dev/null"));
  EXPECT_TRUE(WIFEXITED(status));
}

TEST(CommandLine, StandardErrorIntoAClosedPipeKeepsTheExitStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--bogus"}, 2},
      {{"--headless"}, 3},
      {{"--headless", "--keys", "{Ctrl+C}"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = RunSpiralWith(c.args, [] {
      int fds[2];
      if (pipe(fds) != 0) _exit(126);
      close(fds[0]);
      dup2(fds[1], 2);
      close(fds[1]);
    });
    EXPECT_EQ(r.status, c.status) << "-1: killed by a signal";
  }
}

TEST(CommandLine, TerminationSignalEndsAHeadlessRunCleanly) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const std::string png = TempPath(".png");
    const pid_t pid = StartSpiral({"--headless", "--keys", "50{Enter}", "--screenshot", png});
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

TEST(CommandLine, SecondSignalWhileEndingLeavesAWholeScreenshot) {
  // A termination signal at a random moment of the run, then a second one
  // a random moment later, while the program ends and writes its
  // screenshot: every run ends by its own end, with a whole screenshot.
  std::mt19937 rng(12345);
  const int seconds[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};
  for (int run = 0; run < 30; ++run) {
    const std::string png = TempPath(".png");
    const int first = run % 2 ? SIGTERM : SIGHUP;
    const int second = seconds[rng() % 4];
    const int before_us = static_cast<int>(rng() % 60000);
    const int gap_us = static_cast<int>(rng() % 3000);
    SCOPED_TRACE("run " + std::to_string(run) + ": signal " + std::to_string(first) + " after " +
                 std::to_string(before_us) + " us, " + std::to_string(second) + " " +
                 std::to_string(gap_us) + " us later");
    const pid_t pid = StartSpiral({"--headless", "--keys", "400{Enter}", "--screenshot", png}, 20);
    ASSERT_TRUE(WaitUntilSignalsBlocked(pid));
    std::this_thread::sleep_for(std::chrono::microseconds(before_us));
    kill(pid, first);
    std::this_thread::sleep_for(std::chrono::microseconds(gap_us));
    kill(pid, second);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    // The script may not have typed its count yet: then it ran out (3).
    EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << WEXITSTATUS(status);
    IndexedImage image;
    std::string error;
    EXPECT_TRUE(ReadPng(png, &image, &error)) << error;
    std::remove(png.c_str());
  }
}

TEST(CommandLine, ScriptedF12SavesANumberedScreenshotHeadless) {
  // F12 saves the screen in the current folder, F11 does nothing, and the
  // program sees neither: the prompt reads on as typed. F12 saves the
  // screen as it is when the key is taken, so the script gives the keys
  // before it time to show.
  char pattern[] = "/tmp/spiral-f12-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const RunResult r =
      RunSpiralWith({"--headless", "--keys",
                     // One script written over two lines.
                     // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                     "12{wait 100}{F12}{wait 100}{F11}{Shift+F12}{wait 100}3{Enter}{wait 200}{F12}"
                     "{wait 200}{F10}",
                     "--screenshot", dir + "/end.png"},
                    [&dir] {
                      if (chdir(dir.c_str()) != 0) _exit(126);
                    });
  EXPECT_EQ(r.status, 0) << r.err;
  // Each save names its file, and nothing else is said.
  EXPECT_EQ(r.err,
            "spiral: saved spiral-0001.png\nspiral: saved spiral-0002.png\n"
            "spiral: saved spiral-0003.png\n");
  IndexedImage first, second, third, end;
  std::string error;
  ASSERT_TRUE(ReadPng(dir + "/spiral-0001.png", &first, &error)) << error;
  ASSERT_TRUE(ReadPng(dir + "/spiral-0002.png", &second, &error)) << error;
  ASSERT_TRUE(ReadPng(dir + "/spiral-0003.png", &third, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir + "/spiral-0004.png"));
  ASSERT_TRUE(ReadPng(dir + "/end.png", &end, &error)) << error;
  // The last cell is the line editor's cursor, which reads as '?'.
  EXPECT_EQ(RowText(first.pixels.data(), 1), "Points to display(max 400)? 12?");
  EXPECT_EQ(RowText(second.pixels.data(), 1), "Points to display(max 400)? 12?");
  EXPECT_NE(first.pixels, third.pixels) << "the third is of the animation";
  EXPECT_EQ(RowText(end.pixels.data(), 1).find("Points"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, EveryScriptedF12SavesAFile) {
  // The program is stopped while its presses fall due, so that they all
  // come at once when it goes on, as from a schedule running late.
  char pattern[] = "/tmp/spiral-f12s-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::string keys = "5{Enter}{wait 500}";
  for (int press = 0; press < 50; ++press) keys += "{F12}";
  keys += "{wait 300}{F10}";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    alarm(20);
    execl(SPIRAL_BINARY, SPIRAL_BINARY, "--headless", "--keys", keys.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  kill(pid, SIGCONT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 50);
  EXPECT_TRUE(std::filesystem::exists(dir + "/spiral-0050.png"));
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ScreenshotPathIsCheckedAtStartUp) {
  // What the end could not write is found before the run: a bad command
  // line, whatever the run would have done.
  char pattern[] = "/tmp/spiral-shotdir-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  struct Case {
    std::string path, reason;
  } cases[] = {
      {"/nonexistent-dir/x.png", std::strerror(ENOENT)},
      {dir, std::strerror(EISDIR)},
      {dir + "/x.png/y.png", std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult r = RunSpiral({"--headless", "--keys", "5{Enter}{wait 3000}{F10}", "--frames",
                                   "3", "--screenshot", c.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("spiral: --screenshot: cannot create " + c.path + ": " + c.reason),
              std::string::npos)
        << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the check left a file";
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, RecordAndScreenshotIntoOneFileAreRefused) {
  char pattern[] = "/tmp/spiral-same-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string file = dir + "/a.gif";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("older", f);
    std::fclose(f);
  }
  ASSERT_EQ(link(file.c_str(), (dir + "/hard.gif").c_str()), 0);
  ASSERT_EQ(symlink("a.gif", (dir + "/soft.gif").c_str()), 0);
  struct Case {
    std::string record, screenshot;
  } cases[] = {
      {file, file},
      {file, dir + "/hard.gif"},
      {dir + "/soft.gif", file},
      {dir + "/./a.gif", file},
      {dir + "/new.gif", dir + "/../" + dir.substr(dir.rfind('/') + 1) + "/new.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record + " " + c.screenshot);
    const RunResult r = RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "3", "--record",
                                   c.record, "--screenshot", c.screenshot});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--record and --screenshot name the same file"), std::string::npos)
        << r.err;
    std::ifstream f(file);
    std::string text;
    std::getline(f, text);
    EXPECT_EQ(text, "older");
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.gif"));
  }
  // A device that keeps nothing may take both.
  const RunResult null = RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "3", "--record",
                                    "/dev/null", "--screenshot", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ScreenshotIntoAFifoNobodyReadsFailsAtTheEnd) {
  char pattern[] = "/tmp/spiral-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string fifo = dir + "/shot.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A run that waited for a reader would be ended by the timeout.
  const RunResult r = RunSpiralWith(
      {"--headless", "--keys", "5{Enter}", "--frames", "3", "--screenshot", fifo}, nullptr, 10);
  EXPECT_EQ(r.status, 1) << "-1: it waited for a reader";
  EXPECT_NE(r.err.find("cannot create " + fifo + ": no program reads the FIFO"), std::string::npos)
      << r.err;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, HelpSaysWhatARepeatedOptionDoes) {
  const RunResult r = RunSpiralWith({"--help"}, [] {
    // Standard output into standard error's file, which the run returns.
    dup2(2, 1);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("An option given more than once takes its last value"), std::string::npos)
      << r.err;
  // And it does.
  const RunResult twice = RunSpiral({"--headless", "--keys", "5{Enter}", "--frames", "100000000",
                                     "--frames", "2", "--report", "/dev/stderr"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_NE(twice.err.find("\"frames\": 2,"), std::string::npos) << twice.err;
}

TEST(CommandLine, MemoryLimitsEndWithAMessage) {
#if defined(SPIRAL_SANITIZED)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address space limit";
#else
  // Address space limits from too small to load the program to enough: every
  // run ends by itself, with a message when it cannot go on, never by a
  // signal.
  for (rlim_t kb = 24000; kb <= 72000; kb += 4000) {
    SCOPED_TRACE(std::to_string(kb) + " KB");
    const RunResult r = RunSpiralWith(
        {"--headless", "--keys", "400{Enter}", "--frames", "100"},
        [kb] {
          const rlimit limit{kb * 1024, kb * 1024};
          setrlimit(RLIMIT_AS, &limit);
        },
        30);
    // 127: the dynamic loader itself could not map the libraries.
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 127) << r.status << ": " << r.err;
    if (r.status == 1) {
      EXPECT_EQ(r.err.find("spiral: "), 0u) << r.err;
    }
  }
#endif
}

}  // namespace
}  // namespace spiral
