// Screenshots over what is already there (links, devices, FIFOs, files
// with permissions, a write that fails half-way) and the numbered names,
// on a POSIX system.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/frame/screenshot.h"
#include "tests/screenshot_fixture.h"
#include "tests/test_support.h"

namespace spiral {
namespace {

using testing::IndexedImage;
using testing::ReadPng;
using testing::TempPath;

// Writes over what is already there: files, links, devices and FIFOs, with
// writes that succeed and writes that fail.
class ScreenshotTargetTest : public ScreenshotTest {
 protected:
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array. Each
  // test gets a fresh directory, which lets it compare the complete listing.
  void SetUp() override {
    ScreenshotTest::SetUp();
    char pattern[] = "/tmp/spiral-targets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes a symbolic link itself and does not follow it, so a link to a device leaves
  // the device alone.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ScreenshotTest::TearDown();
  }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  void WriteText(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(At(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // A file that cannot be opened gives a marker text, which then shows up in the failed
  // comparison. On a FIFO, the open waits for a writer and the loop ends when the writer closes.
  std::string ReadText(const std::string& name) const {
    std::FILE* f = std::fopen(At(name).c_str(), "rb");
    if (!f) return "(missing)";
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  }
  // Directory order is unspecified, so the names are sorted before they are compared. Listing
  // everything also reveals temporary files left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

// The eight bytes that open every PNG file. None of them is NUL, so comparing a string's first
// eight bytes with this array covers the whole signature.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

TEST_F(ScreenshotTargetTest, FailedWriteThroughALinkKeepsTheLink) {
  // Linux's /dev/full accepts an open but fails writes with ENOSPC, which gives a full disk
  // without filling one.
  ASSERT_EQ(symlink("/dev/full", At("link").c_str()), 0);
  std::string error;
  EXPECT_FALSE(WriteScreenshot(At("link"), screen.View(), &error));
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report on the device.
  ASSERT_EQ(lstat(At("link").c_str(), &st), 0) << "the link was removed";
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"link"});
}

TEST_F(ScreenshotTargetTest, FailedWriteKeepsAnOlderFile) {
  // A file size limit makes the write fail part way, as a full disk would.
  WriteText("shot.png", "older");
  // The size limit holds for a whole process, so it is set in a child and the test process keeps
  // its own.
  const pid_t pid = fork();
  if (pid == 0) {
    // By default SIGXFSZ would kill the child at the limit. With the signal ignored, the write
    // fails with EFBIG and the error path runs.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};  // less than the empty screen's PNG
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool ok = WriteScreenshot(At("shot.png"), screen.View(), &error);
    // The result travels back as the exit code: 0 means the write failed and named EFBIG as the
    // reason. _exit also keeps the child out of TearDown, which would delete the directory before
    // the parent looks at it.
    _exit(ok ? 10 : error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the write succeeded, 11: no reason given";
  EXPECT_EQ(ReadText("shot.png"), "older");
  EXPECT_EQ(Names(), std::vector<std::string>{"shot.png"}) << "a temporary file was left";
}

TEST_F(ScreenshotTargetTest, ReplacesAFileWholeAndKeepsItsPermissions) {
  WriteText("shot.png", "older");
  // 0640 is neither the 0600 of a private temporary file nor the 0644 a usual umask gives, so
  // finding it afterwards shows that the mode was carried over.
  ASSERT_EQ(chmod(At("shot.png").c_str(), 0640), 0);
  // The relative target is resolved from the link's own directory, so the link leads to the older
  // file beside it.
  ASSERT_EQ(symlink("shot.png", At("link").c_str()), 0);
  std::string error;
  ASSERT_TRUE(WriteScreenshot(At("link"), screen.View(), &error)) << error;
  EXPECT_EQ(ReadText("shot.png").substr(0, 8), kPngSignature);
  struct stat st;
  ASSERT_EQ(lstat(At("link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(stat(At("shot.png").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"link", "shot.png"}));
}

TEST_F(ScreenshotTargetTest, WritesAFifoInPlace) {
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  std::string read;
  // Opening a FIFO blocks until the other end is open too, so the reader needs its own thread;
  // otherwise the write could wait forever.
  std::thread reader([&] { read = ReadText("fifo"); });
  std::string error;
  EXPECT_TRUE(WriteScreenshot(At("fifo"), screen.View(), &error)) << error;
  // Only after the join is the text complete and free to be read from this thread.
  reader.join();
  EXPECT_EQ(read.substr(0, 8), kPngSignature);
  struct stat st;
  ASSERT_EQ(lstat(At("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}

class ScreenshotNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/spiral-shots-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Creates an empty file, since only the name matters to these tests.
  void Touch(const std::string& name) {
    std::FILE* f = std::fopen((dir_ + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string dir_;
};

// Gaps are filled before the sequence grows: with 1 and 3 taken the answer is 2. Once 2 is taken
// as well, the search passes over 3 and gives 4.
TEST_F(ScreenshotNameTest, TakesTheFirstFreeNumber) {
  EXPECT_EQ(NextNumberedName(dir_, "png"), dir_ + "/spiral-0001.png");
  Touch("spiral-0001.png");
  Touch("spiral-0003.png");
  EXPECT_EQ(NextNumberedName(dir_, "png"), dir_ + "/spiral-0002.png");
  // A dangling link is a name taken too: writing there would follow it.
  ASSERT_EQ(symlink("nowhere", (dir_ + "/spiral-0002.png").c_str()), 0);
  EXPECT_EQ(NextNumberedName(dir_, "png"), dir_ + "/spiral-0004.png");
}

}  // namespace
}  // namespace spiral
