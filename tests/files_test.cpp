// The file operations of screenshots and recordings, on the system the
// tests run on.
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/test_support.h"

namespace spiral {
namespace {

// Runs the file operations against a real directory, made before each test and removed with its
// contents afterwards. Tests set up files with Write and check them with Read, both through
// standard streams, so that results do not rest on the functions under test. Where a test holds a
// descriptor, it closes it before reading the file back.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempPath(".d");
    std::filesystem::create_directory(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    std::ofstream(At(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream f(At(name), std::ios::binary);
    // A marker instead of an empty string, so that a missing file does not compare equal to an
    // empty one.
    if (!f) return "(missing)";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string dir_;
};

TEST_F(FilesTest, SaysWhatAPathNames) {
  Write("file", "x");
  std::filesystem::create_directory(At("folder"));
  struct Case {
    const char* name;
    bool exists, regular;
  };
  for (const Case& c :
       {Case{"absent", false, false}, Case{"file", true, true}, Case{"folder", true, false}}) {
    SCOPED_TRACE(c.name);
    const PathKind kind = InspectPath(At(c.name));
    EXPECT_EQ(kind.exists, c.exists);
    EXPECT_EQ(kind.regular, c.regular);
    EXPECT_FALSE(kind.link);
    // A folder occupies its name just as a file does, though it is not regular.
    EXPECT_EQ(PathTaken(At(c.name)), c.exists);
  }
}

TEST_F(FilesTest, NewFileOnlyWhereNothingIs) {
  Write("taken", "old");
  // Cleared first, so that an EEXIST left by an earlier call cannot pass the check.
  errno = 0;
  EXPECT_LT(CreateNewFile(At("taken"), nullptr), 0);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read("taken"), "old");

  const int fd = CreateNewFile(At("new"), nullptr);
  ASSERT_GE(fd, 0);
  // Binary: a line feed stays one byte.
  EXPECT_EQ(WriteSome(fd, "a\nb", 3), 3);
  EXPECT_EQ(CloseFd(fd), 0);
  EXPECT_EQ(Read("new"), "a\nb");
}

TEST_F(FilesTest, TruncatedFileStartsEmpty) {
  // Longer than the new text: without truncation the file would read "newonger text".
  Write("file", "a longer text");
  const int fd = OpenTruncated(At("file"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteSome(fd, "new", 3), 3);
  EXPECT_EQ(CloseFd(fd), 0);
  EXPECT_EQ(Read("file"), "new");
}

TEST_F(FilesTest, WritesAtAnOffsetAndTruncatesWithoutMovingOn) {
  const int fd = OpenTruncated(At("file"));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteSome(fd, "abcdef", 6), 6);
  // Leaves "abcd", while the descriptor's position stays at 6.
  EXPECT_TRUE(TruncateAt(fd, 4));
  EXPECT_TRUE(WriteAt(fd, ";", 1, 4));
  EXPECT_TRUE(WriteAt(fd, "B", 1, 1));
  // The next plain write goes where the last one ended.
  EXPECT_EQ(WriteSome(fd, "g", 1), 1);
  EXPECT_EQ(CloseFd(fd), 0);
  // Offset 4 takes ";" and offset 1 takes "B"; the plain write then lands at 6, so the skipped
  // byte 5 reads as zero. The explicit length 7 keeps the string from ending at that zero.
  EXPECT_EQ(Read("file"), std::string("aBcd;\0g", 7));
}

TEST_F(FilesTest, MoveOverReplacesWhatHadTheName) {
  Write("from", "new");
  Write("to", "old and longer");
  EXPECT_TRUE(MoveOver(At("from"), At("to")));
  EXPECT_EQ(Read("to"), "new");
  EXPECT_FALSE(PathTaken(At("from")));
  // The source is gone by now, and the failed move must leave the target as it was.
  EXPECT_FALSE(MoveOver(At("from"), At("to")));
  EXPECT_EQ(Read("to"), "new");
  EXPECT_TRUE(RemovePath(At("to")));
  EXPECT_FALSE(PathTaken(At("to")));
}

TEST_F(FilesTest, ANewFileTakesAnotherNameWhileItIsWritten) {
  // A recording is written under a temporary name and takes its file's
  // name with its first frame, open all the while.
  Write("target", "old");
  const int fd = CreateNewFile(At("temp"), nullptr);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteSome(fd, "ab", 2), 2);
  EXPECT_TRUE(MoveOver(At("temp"), At("target")));
  // The descriptor stays with the file, not the name, so this byte follows "ab" in the target.
  EXPECT_EQ(WriteSome(fd, "c", 1), 1);
  EXPECT_EQ(CloseFd(fd), 0);
  EXPECT_EQ(Read("target"), "abc");
  EXPECT_FALSE(PathTaken(At("temp")));
}

TEST_F(FilesTest, LinkNewTakesOnlyAFreeName) {
  Write("from", "new");
  Write("taken", "old");
  errno = 0;
  EXPECT_FALSE(LinkNew(At("from"), At("taken")));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read("taken"), "old");
  EXPECT_TRUE(LinkNew(At("from"), At("free")));
  EXPECT_EQ(Read("free"), "new");
  // A second name of the same file, where the file system has links.
  if (PathTaken(At("from"))) {
    EXPECT_EQ(InspectPath(At("from")).id, InspectPath(At("free")).id);
  }
  // Separate files must differ, or an id that is the same everywhere would pass the check above.
  EXPECT_FALSE(InspectPath(At("taken")).id == InspectPath(At("free")).id);
}

}  // namespace
}  // namespace spiral
