#include "platform/frame/output_file.h"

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
    const size_t slash = LastSeparator(path);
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
  t.kind = InspectPath(path);
  t.exists = t.kind.exists;
  t.is_folder = t.kind.folder;
  if (t.exists && t.kind.regular && t.kind.link) t.target = ResolvedPath(path);
  t.in_place = (t.exists && !t.kind.regular && !t.is_folder) || (!t.exists && t.kind.link);
  return t;
}

int CreateTemporary(const OutputTarget& target, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  const std::string dir = SplitPath(target.target).dir;
  // A short name of its own, so that a target's name of any length has one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = dir + "/.spiral-tmp-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
    const int fd = CreateNewFile(*temp, target.exists ? &target.kind.mode : nullptr);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int OpenOutput(const OutputTarget& target, std::string* temp, std::string* error) {
  temp->clear();
  int fd = -1;
  if (target.in_place)
    fd = OpenWithoutWaiting(target.path);
  else if (target.is_folder)
    errno = EISDIR;
  else
    fd = CreateTemporary(target, temp);
  if (fd < 0) {
    temp->clear();
    if (error) *error = "cannot create " + target.path + ": " + OpenErrorText(target.path, errno);
  }
  return fd;
}

std::string OpenErrorText(const std::string& path, int error) {
  if (error == ENXIO && InspectPath(path).fifo) return "no program reads the FIFO";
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
  CloseFd(fd);
  RemovePath(temp);
  return true;
}

std::string NextNumberedName(const std::string& dir, const std::string& extension) {
  for (int n = 1; n <= kLastNumber; ++n) {
    const std::string name = NumberedName(n, extension);
    std::string path = dir.empty() ? name : dir + "/" + name;
    if (!PathTaken(path)) return path;
  }
  return {};
}

std::string ClaimNumberedName(const std::string& temp, const std::string& extension) {
  int saved = EEXIST;
  for (int n = FirstFreeNumber(extension); n <= kLastNumber; ++n) {
    std::string name = NumberedName(n, extension);
    // Fails on a name that exists, whoever made it.
    if (LinkNew(temp, name)) {
      RemovePath(temp);  // gone already if it was renamed
      return name;
    }
    saved = errno;
    if (saved != EEXIST) break;
  }
  RemovePath(temp);
  errno = saved;
  return {};
}

int CreateNumbered(const std::string& extension, std::string* name) {
  for (int n = FirstFreeNumber(extension); n <= kLastNumber; ++n) {
    *name = NumberedName(n, extension);
    const int fd = CreateNewFile(*name, nullptr);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  name->clear();
  errno = EEXIST;
  return -1;
}

bool SameFile(const std::string& a, const std::string& b) {
  const PathKind ka = InspectPath(a), kb = InspectPath(b);
  const bool has_a = ka.exists, has_b = kb.exists;
  if (has_a && has_b) return ka.id == kb.id;
  if (has_a != has_b) return false;
  // Neither exists yet: the same name in the same folder.
  const auto where = [](const std::string& path) {
    const SplitPath split(path);
    return ResolvedPath(split.dir) + "/" + split.base;
  };
  return where(a) == where(b);
}

}  // namespace spiral
