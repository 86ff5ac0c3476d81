/*
 * Inspects paths and creates, writes, renames and removes files through POSIX calls. Opening hands
 * back a raw descriptor, or -1 with errno from the system call; the caller passes it to the write
 * and truncate functions and closes it.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace spiral {

PathKind InspectPath(const std::string& path) {
  PathKind kind;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    kind.exists = true;
    kind.regular = S_ISREG(st.st_mode);
    kind.folder = S_ISDIR(st.st_mode);
    kind.fifo = S_ISFIFO(st.st_mode);
    kind.device = S_ISCHR(st.st_mode);
    kind.mode = st.st_mode & 07777;
    kind.id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  }
  struct stat link;
  // stat follows a link and lstat does not, so a link whose target is gone gives exists false but
  // link true.
  kind.link = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  return kind;
}

bool PathTaken(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

int CreateNewFile(const std::string& path, const unsigned* mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // The umask cuts the 0666 given to open (022 leaves 0644) but not fchmod's mode. If fchmod
  // fails, the descriptor is still returned.
  if (fd >= 0 && mode) (void)fchmod(fd, *mode);
  return fd;
}

int OpenTruncated(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int OpenWithoutWaiting(const std::string& path) {
  // Opening a FIFO with no reader would block; O_NONBLOCK makes it fail at once with ENXIO. The
  // flag is then cleared so that later writes wait for room.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FILE* StreamOn(int fd) {
  return fdopen(fd, "wb");
}

int64_t WriteSome(int fd, const void* data, size_t size) {
  return write(fd, data, size);
}

bool WriteAt(int fd, const void* data, size_t size, int64_t offset) {
  return pwrite(fd, data, size, offset) == static_cast<ssize_t>(size);
}

bool TruncateAt(int fd, int64_t size) {
  return ftruncate(fd, size) == 0;
}

int CloseFd(int fd) {
  return close(fd);
}

bool RemovePath(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool MoveOver(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool LinkNew(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return true;
  // Other failures fall through to a rename that replaces nothing. A link leaves both names in
  // place, the rename only `to`.
  if (errno == EEXIST) return false;
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

int ProcessId() {
  return static_cast<int>(getpid());
}

size_t LastSeparator(const std::string& path) {
  return path.find_last_of('/');
}

}  // namespace spiral
