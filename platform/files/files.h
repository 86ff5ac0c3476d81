// The file operations that screenshots and recordings need and that differ
// between systems: what a path names, new files made only if absent,
// writes at an offset, truncation, and replacing one file by another.
// Descriptors are the C library's; every file is opened in binary mode and
// is not inherited by programs the process starts. Failures leave errno
// set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace spiral {

// Which file a path names, on which volume: two paths name the same file
// when these are equal.
struct FileId {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

struct PathKind {
  bool exists = false;   // it names something, following symbolic links
  bool regular = false;  // ... and that is a regular file
  bool folder = false;   // ... a folder
  bool fifo = false;     // ... a FIFO
  bool device = false;   // ... a character device (a terminal, /dev/null)
  bool link = false;     // the name itself is a symbolic link, dangling or not
  unsigned mode = 0;     // the permission bits of what it names
  FileId id;             // of what it names, where it exists
};
PathKind InspectPath(const std::string& path);

// Whether anything has the name, a dangling symbolic link too.
bool PathTaken(const std::string& path);

// The path with its symbolic links resolved, or path itself if it cannot
// be.
std::string ResolvedPath(const std::string& path);

// Creates path for writing, failing with EEXIST if anything has the name;
// with the permission bits *mode where given, else as a plain open would.
int CreateNewFile(const std::string& path, const unsigned* mode);
// Creates path or truncates it, for writing.
int OpenTruncated(const std::string& path);
// As OpenTruncated, for what is written in place (a device, a FIFO): a
// FIFO that nobody reads fails at once with ENXIO instead of waiting for a
// reader that may never come. Writes block as usual afterwards.
int OpenWithoutWaiting(const std::string& path);
// A stream writing to fd, which it owns from then on.
FILE* StreamOn(int fd);

// write(): what it wrote, or -1.
int64_t WriteSome(int fd, const void* data, size_t size);
// Writes size bytes at offset, not moving the file position; true if all.
bool WriteAt(int fd, const void* data, size_t size, int64_t offset);
bool TruncateAt(int fd, int64_t size);
// close(): 0, or -1.
int CloseFd(int fd);

bool RemovePath(const std::string& path);
// Gives from the name to, replacing what had it, in one step.
bool MoveOver(const std::string& from, const std::string& to);
// Gives the file named from the name to as well, only if nothing has that
// name yet (failing with EEXIST otherwise, whoever took it): a hard link,
// or where the file system has none, a rename that replaces nothing (from
// is then gone).
bool LinkNew(const std::string& from, const std::string& to);

int ProcessId();

// Where the folder part of path ends: its last separator ('/', and on
// Windows '\\' too), or npos.
size_t LastSeparator(const std::string& path);

}  // namespace spiral
