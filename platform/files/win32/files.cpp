/*
 * Does file work on Windows behind C runtime descriptors, mixing runtime calls with direct system
 * calls. Where a system call fails in creating, truncating, moving or linking, its last error is
 * turned into errno, so callers can read errno as they do after a runtime call. Positioned writes
 * and truncation share one helper that moves the descriptor's file position and puts it back.
 */
#include "platform/files/files.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace spiral {
namespace {

// errno for the system's last error, for messages made with strerror.
void SetErrnoFromLastError() {
  // Must run straight after the failed call, since a later system call may replace the last error.
  // Codes not listed become EIO.
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
      break;
  }
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A write that moves the file position to offset for a moment.
template <typename Fn>
bool AtOffset(int fd, int64_t offset, Fn fn) {
  // The position belongs to the open file, so nothing else may write through fd until it is
  // restored.
  const int64_t was = _lseeki64(fd, 0, SEEK_CUR);
  if (was < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return false;
  const bool done = fn();
  // The seek back may set errno itself, so the value fn left is kept across it for the caller.
  const int saved = errno;
  _lseeki64(fd, was, SEEK_SET);
  errno = saved;
  return done;
}

}  // namespace

PathKind InspectPath(const std::string& path) {
  PathKind kind;
  struct _stat64 st;
  if (_stat64(path.c_str(), &st) == 0) {
    kind.exists = true;
    kind.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    kind.folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
    kind.device = (st.st_mode & _S_IFMT) == _S_IFCHR;
    kind.mode = st.st_mode & 0777;
    // Which file it is: the volume's serial number and the file's index.
    HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    // The access of 0 asks for no read or write rights, and FILE_FLAG_BACKUP_SEMANTICS is what
    // lets a folder be opened too. The two index halves make one 64-bit number: high 1 and low 2
    // give 0x100000002. If the open or the query fails, id keeps its default.
    if (handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info))
      kind.id = FileId{info.dwVolumeSerialNumber,
                       (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The attributes are those of the link itself, not of its target. Any reparse point counts as a
  // link here.
  kind.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return kind;
}

bool PathTaken(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

// Fails with errno EEXIST when the name is taken, as CREATE_NEW opens nothing that exists. A mode
// of 0444 lacks 0200 and gives a read-only file; 0644 or a null mode gives a normal one. The
// read-only attribute does not stop writes through the handle that created the file.
int CreateNewFile(const std::string& path, const unsigned* mode) {
  // Opened so that the file can be renamed while it is open: a recording
  // takes its name with its first frame and goes on writing. Windows keeps
  // one permission bit, the owner's write.
  const DWORD attributes =
      mode && (*mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetErrnoFromLastError();
    return -1;
  }
  // On success the descriptor owns the handle, and CloseFd closes both. On failure the handle is
  // still ours to close.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

int OpenTruncated(const std::string& path) {
  // _O_BINARY keeps the runtime from turning each newline byte into two; _O_NOINHERIT keeps the
  // descriptor out of child processes.
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}

// Windows' pipes are not files with names here: nothing waits for a reader.
int OpenWithoutWaiting(const std::string& path) {
  return OpenTruncated(path);
}

FILE* StreamOn(int fd) {
  return _fdopen(fd, "wb");
}

int64_t WriteSome(int fd, const void* data, size_t size) {
  // _write takes an unsigned count and returns an int, so one call is held to INT_MAX bytes. The
  // caller goes on from the count returned.
  return _write(fd, data, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}

bool WriteAt(int fd, const void* data, size_t size, int64_t offset) {
  return AtOffset(fd, offset,
                  [&] { return WriteSome(fd, data, size) == static_cast<int64_t>(size); });
}

bool TruncateAt(int fd, int64_t size) {
  // SetEndOfFile cuts or extends the file at the current position, hence the seek to size first.
  return AtOffset(fd, size, [&] {
    if (SetEndOfFile(HandleOf(fd))) return true;
    SetErrnoFromLastError();
    return false;
  });
}

int CloseFd(int fd) {
  return _close(fd);
}

bool RemovePath(const std::string& path) {
  return _unlink(path.c_str()) == 0;
}

bool MoveOver(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  SetErrnoFromLastError();
  return false;
}

bool LinkNew(const std::string& from, const std::string& to) {
  if (CreateHardLinkA(to.c_str(), from.c_str(), nullptr)) return true;
  // Only a taken name ends the attempt here. The move below reports its own error, and when it
  // succeeds `from` is gone, whereas a hard link leaves both names.
  if (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS) {
    errno = EEXIST;
    return false;
  }
  // A file system without hard links: a move that replaces nothing.
  if (MoveFileExA(from.c_str(), to.c_str(), 0)) return true;
  SetErrnoFromLastError();
  return false;
}

int ProcessId() {
  return _getpid();
}

size_t LastSeparator(const std::string& path) {
  // Either slash counts: "C:/a\b" gives 4. Without one the result is npos.
  return path.find_last_of("/\\\\");
}

}  // namespace spiral
