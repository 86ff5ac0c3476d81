#include "platform/frame/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace spiral {
namespace {

// The folder of path and its last part.
struct SplitPath {
  explicit SplitPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
      dir.assign(1, '.');
      base = path;
    } else {
      dir = path.substr(0, slash == 0 ? 1 : slash);
      base = path.substr(slash + 1);
    }
  }
  std::string dir, base;
};

constexpr int kLastNumber = 9999;

std::string NumberedName(int n, const std::string& extension) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d", n);
  return "spiral-" + std::string(number) + "." + extension;
}

// The number of the first free name, from which the claims start; names
// below it may free up, but a program that keeps taking the next one never
// reuses one.
int FirstFreeNumber(const std::string& extension) {
  const std::string first = NextNumberedName("", extension);
  if (first.empty()) return kLastNumber + 1;
  return std::atoi(first.c_str() + std::strlen("spiral-"));
}

}  // namespace

OutputTarget ResolveOutput(const std::string& path) {
  OutputTarget t;
  t.path = path;
  t.target = path;
  t.exists = stat(path.c_str(), &t.st) == 0;
  t.is_folder = t.exists && S_ISDIR(t.st.st_mode);
  struct stat link {};
  const bool is_link = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (t.exists && S_ISREG(t.st.st_mode) && is_link) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved) {
      t.target = resolved;
      std::free(resolved);
    }
  }
  t.in_place = (t.exists && !S_ISREG(t.st.st_mode) && !t.is_folder) || (!t.exists && is_link);
  return t;
}

int CreateTemporary(const OutputTarget& target, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  const std::string dir = SplitPath(target.target).dir;
  // A short name of its own, so that a target's name of any length has one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = dir + "/.spiral-tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (target.exists) (void)fchmod(fd, target.st.st_mode & 07777);
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int OpenInPlace(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::string OpenErrorText(const std::string& path, int error) {
  struct stat st {};
  if (error == ENXIO && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return "no program reads the FIFO";
  return std::strerror(error);
}

bool CheckWritable(const std::string& path, std::string* error) {
  const OutputTarget target = ResolveOutput(path);
  if (target.is_folder) {
    *error = "cannot create " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  if (target.in_place) return true;
  // The temporary file the end will write is made and removed now.
  std::string temp;
  const int fd = CreateTemporary(target, &temp);
  if (fd < 0) {
    *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(temp.c_str());
  return true;
}

std::string NextNumberedName(const std::string& dir, const std::string& extension) {
  for (int n = 1; n <= kLastNumber; ++n) {
    const std::string name = NumberedName(n, extension);
    std::string path = dir.empty() ? name : dir + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return path;
  }
  return {};
}

std::string ClaimNumberedName(const std::string& temp, const std::string& extension) {
  int saved = EEXIST;
  for (int n = FirstFreeNumber(extension); n <= kLastNumber; ++n) {
    std::string name = NumberedName(n, extension);
    // A hard link fails on a name that exists, whoever made it; a
    // filesystem without hard links renames without replacing instead.
    int done = link(temp.c_str(), name.c_str());
    if (done != 0 && errno != EEXIST)
      done = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (done == 0) {
      unlink(temp.c_str());  // gone already after the rename
      return name;
    }
    saved = errno;
    if (saved != EEXIST) break;
  }
  unlink(temp.c_str());
  errno = saved;
  return {};
}

int CreateNumbered(const std::string& extension, std::string* name) {
  for (int n = FirstFreeNumber(extension); n <= kLastNumber; ++n) {
    *name = NumberedName(n, extension);
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  name->clear();
  errno = EEXIST;
  return -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool has_a = stat(a.c_str(), &sa) == 0, has_b = stat(b.c_str(), &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (has_a != has_b) return false;
  // Neither exists yet: the same name in the same folder.
  const auto where = [](const std::string& path) {
    const SplitPath split(path);
    std::string dir = split.dir;
    char* resolved = realpath(dir.c_str(), nullptr);
    if (resolved) {
      dir = resolved;
      std::free(resolved);
    }
    return dir + "/" + split.base;
  };
  return where(a) == where(b);
}

}  // namespace spiral
