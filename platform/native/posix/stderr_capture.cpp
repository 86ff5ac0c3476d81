#include "platform/native/stderr_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace spiral {
namespace {

constexpr size_t kMostHeld = 65536;

// The capture on, if any: standard error (descriptor 2) writes into a pipe
// whose reader, a thread of the capture's own, passes the program's lines
// on to the real standard error and holds the rest.
struct Capture {
  std::mutex mutex;
  unsigned id = 0;       // the capture on; 0 if none
  unsigned last_id = 0;  // the last one begun
  int saved = -1;        // the real standard error
  int read_end = -1;     // of the pipe
  int stop_fd = -1;      // the write end of a pipe that stops the reader
  int stop_read = -1;    //  and its read end
  std::thread reader;
  std::string held;  // written by the reader, read once it is joined
};

// Never destroyed: a thread left running may still use it as the process
// ends.
Capture& TheCapture() {
  static Capture* const capture = new Capture;
  return *capture;
}

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// The reader: line by line, the program's own lines and a sanitizer's
// report pass on, the rest is held. It stops once stop_read is readable,
// after taking what the pipe still holds (standard error is given back
// before, so nothing more comes).
void Read(Capture* c) {
  std::string line;
  bool passing = false;  // a sanitizer began to report: all passes from then on
  auto take = [&](const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      line += data[i];
      if (data[i] != '\n') continue;
      if (line.rfind("==", 0) == 0) passing = true;
      if (passing || line.rfind("spiral: ", 0) == 0)
        WriteAll(c->saved, line.data(), line.size());
      else if (c->held.size() < kMostHeld)
        c->held += line;
      line.clear();
    }
  };
  char buf[4096];
  for (;;) {
    pollfd fds[2] = {{c->read_end, POLLIN, 0}, {c->stop_read, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(c->read_end, buf, sizeof buf);
      if (n > 0) {
        take(buf, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (fds[1].revents == 0) break;  // no writer left
    }
    if (fds[1].revents != 0) {
      // What was written before standard error was given back.
      ssize_t n;
      while ((n = read(c->read_end, buf, sizeof buf)) > 0) take(buf, static_cast<size_t>(n));
      break;
    }
  }
  if (!line.empty()) take("\n", 1);
}

// With c->mutex held: gives standard error back and ends the reader.
std::string Stop(Capture* c) {
  std::fflush(stderr);
  dup2(c->saved, STDERR_FILENO);
  const char stop = 1;
  WriteAll(c->stop_fd, &stop, 1);
  c->reader.join();
  for (int* fd : {&c->saved, &c->read_end, &c->stop_fd, &c->stop_read}) {
    close(*fd);
    *fd = -1;
  }
  c->id = 0;
  std::string held;
  held.swap(c->held);
  return held;
}

}  // namespace

void StderrCapture::Begin() {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.id != 0) return;
  int data[2] = {-1, -1}, stop[2] = {-1, -1};
  std::fflush(stderr);
  bool ready = pipe2(data, O_CLOEXEC) == 0 && pipe2(stop, O_CLOEXEC) == 0 &&
               (c.saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) >= 0;
  if (ready) {
    // The reader takes what is left in the pipe without waiting for more.
    fcntl(data[0], F_SETFL, fcntl(data[0], F_GETFL) | O_NONBLOCK);
    c.read_end = data[0];
    c.stop_read = stop[0];
    c.stop_fd = stop[1];
    try {
      c.reader = std::thread(Read, &c);
    } catch (const std::system_error&) {
      ready = false;  // no thread: nothing is captured
    }
  }
  if (ready) {
    c.id = ++c.last_id == 0 ? ++c.last_id : c.last_id;
    id_ = c.id;
    if (dup2(data[1], STDERR_FILENO) < 0) {
      Stop(&c);
      id_ = 0;
    }
    close(data[1]);
    return;
  }
  for (int fd : {data[0], data[1], stop[0], stop[1], c.saved})
    if (fd >= 0) close(fd);
  c.saved = c.read_end = c.stop_fd = c.stop_read = -1;
}

bool StderrCapture::Active() const {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  return id_ != 0 && c.id == id_;
}

std::string StderrCapture::End() {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  const unsigned id = id_;
  id_ = 0;
  if (id == 0 || c.id != id) return "";
  return Stop(&c);
}

void StderrCapture::GiveBack() {
  Capture& c = TheCapture();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.id != 0) Stop(&c);
}

}  // namespace spiral
