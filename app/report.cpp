/*
 * Builds one run's totals into a line of JSON and writes it to a file or standard output. The
 * whole text is made before the destination is opened, and the rates are worked out from the
 * totals on the way. A failure to open, write, flush or close gives false and a reason.
 */
#include "app/report.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace spiral {
namespace {

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // Where char is signed, a byte of 0x80 or more would be negative and pass the test below 0x20;
    // with the cast it is copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A number as JSON has it: finite, or null.
std::string Number(double v, const char* format) {
  if (!std::isfinite(v)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

std::string RunReport::Json() const {
  // No time gives rates of 0, not a division by zero; 600 frames in 20 seconds give 600 * 0.05,
  // "30.0".
  const double per_second = seconds > 0 ? 1 / seconds : 0;
  std::string out = "{";
  out += "\"count\": " + Number(count, "%.9g");
  out += ", \"frames\": " + std::to_string(frames);
  out += ", \"seconds\": " + Number(seconds, "%.6f");
  out += ", \"frames_per_second\": " + Number(static_cast<double>(frames) * per_second, "%.1f");
  out += ", \"point_steps_per_second\": " +
         Number(static_cast<double>(point_steps) * per_second, "%.0f");
  out += ", \"code_level\": " + Quoted(code_level);
  out += ", \"ended\": " + Quoted(ended);
  out += ", \"message\": " + Quoted(message);
  out += ", \"status\": " + std::to_string(status);
  return out + "}\n";
}

bool WriteReport(const RunReport& report, const std::string& path, std::string* error) {
  const std::string json = report.Json();
  const bool to_stdout = path == "-";
  FILE* file = to_stdout ? stdout : std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  bool written = std::fputs(json.c_str(), file) >= 0;
  written = std::fflush(file) == 0 && written;
  // Saved before fclose can change it.
  const int write_errno = errno;
  // fclose stands first so that the file is closed even after a failed write.
  if (!to_stdout) written = std::fclose(file) == 0 && written;
  if (!written)
    *error = "cannot write " + (to_stdout ? std::string("the report") : path) + ": " +
             std::strerror(write_errno != 0 ? write_errno : EIO);
  return written;
}

}  // namespace spiral
