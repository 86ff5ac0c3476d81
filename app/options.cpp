#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace spiral {
namespace {

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParsePositive(const std::string& s, double* out) {
  double v = 0;
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !(v > 0) || !std::isfinite(v))
    return false;
#else
  // A C++ library without from_chars for doubles (the web page's): strtod,
  // held to what from_chars takes, a plain decimal number with no blank,
  // sign or hexadecimal prefix before it, and refused when out of range.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.') ||
      s.find_first_of("xX") != std::string::npos)
    return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !(v > 0) || !std::isfinite(v)) return false;
#endif
  *out = v;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: spiral [options]\n"
         "Asks how many points to show (at most 400; a larger count shows 400), then\n"
         "animates them as a winding spiral. F10 ends it.\n"
         "\n"
         "options:\n"
         "  --headless         no window: the screen lives in memory and keys come only\n"
         "                     from --keys; if the program waits for a key after the\n"
         "                     script has ended it stops with exit status 3\n"
         "  --keys SCRIPT      type SCRIPT, one key a millisecond, from the moment the\n"
         "                     prompt first waits: plain characters type themselves;\n"
         "                     named keys in braces: {Enter} {Esc} {Tab} {Backspace}\n"
         "                     {Del} {Ins} {Home} {End} {Left} {Right} {Up} {Down}\n"
         "                     {PgUp} {PgDn} {F1}..{F12} {Pause} {Break} {Space}, with\n"
         "                     modifiers as {Ctrl+Left} {Shift+F10} {Alt+A} {Ctrl+C};\n"
         "                     {wait MS} pauses the typing; {{ types a brace; {F9},\n"
         "                     {F11} and {F12} do what they do in the window (headless:\n"
         "                     {F9} records, {F12} saves a numbered screenshot)\n"
         "  --frames N         end (status 0) when frame N is done, as F10 would\n"
         "  --screenshot FILE  when the program ends, save the screen as an indexed PNG\n"
         "  --fps N            run at most N frames a second (uncapped by default; a\n"
         "                     fast machine swaps the colour ramps many times a second,\n"
         "                     which flashes)\n"
         "  --record FILE      record the animation as an animated GIF, every frame from\n"
         "                     the first to the program's end; caps the rate at 30 frames\n"
         "                     a second unless --fps gives another\n"
         "  --scale N          window scale (default: the largest that fits the desktop)\n"
         "  --fullscreen       start in fullscreen (F11 toggles it)\n"
         "  --help             show this and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "In the window or a key script, F12 saves a numbered screenshot in the current\n"
         "folder, and F9 starts and stops a numbered recording there (at 30 frames a\n"
         "second unless --fps gives another).\n"
         "exit status: 0 normal end, 1 fatal error, 2 bad command line,\n"
         "3 headless key script ended while a key was awaited\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= args.size()) {
        *error = "option " + a + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--keys") {
      if (!value(&v)) return std::nullopt;
      std::string why;
      o.keys = ParseKeyScript(v, &why);
      if (!o.keys) {
        *error = "--keys: " + why;
        return std::nullopt;
      }
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!value(&v)) return std::nullopt;
      if (!ParseInt(v, 0, INT64_MAX, &n)) {
        *error = "--frames needs a whole number of 0 or more, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(&v)) return std::nullopt;
      if (v.empty()) {
        *error = "--screenshot needs a file name";
        return std::nullopt;
      }
      o.screenshot = v;
    } else if (a == "--record") {
      if (!value(&v)) return std::nullopt;
      if (v.empty()) {
        *error = "--record needs a file name";
        return std::nullopt;
      }
      o.record = v;
    } else if (a == "--fps") {
      if (!value(&v)) return std::nullopt;
      if (!ParsePositive(v, &o.fps)) {
        *error = "--fps needs a number above 0, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--scale") {
      int64_t n = 0;
      if (!value(&v)) return std::nullopt;
      if (!ParseInt(v, 1, 16, &n)) {
        *error = "--scale needs a whole number from 1 to 16, not '" + v + "'";
        return std::nullopt;
      }
      o.scale = static_cast<int>(n);
    } else {
      *error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace spiral
