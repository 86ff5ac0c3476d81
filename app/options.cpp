/*
 * Turns the command line, and a window id from the environment if there is one, into a single
 * Options value or a one-line error. The arguments are walked once from left to right, and strict
 * small parsers check the numbers and window ids. The first bad argument ends the walk with
 * nullopt, so a caller gets no half-filled result. Rules that join several options wait until the
 * walk is over, when the order they came in no longer matters.
 */
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "services/number_reader.h"

namespace spiral {
namespace {

// Takes the whole string or nothing: from_chars accepts no leading blank or plus sign, and the end
// test refuses trailing text such as "12x". Both bounds are included, so with 1 to 16 "16" passes
// and "17" fails. *out is written only on success.
bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A number of 0 or more: a frame rate, where 0 is no cap.
bool ParseRate(const std::string& s, double* out) {
  double v = 0;
#if defined(__cpp_lib_to_chars)
  // from_chars also reads "inf" and "nan", so both are refused by the tests that follow. !(v >= 0)
  // is true for a NaN, where v < 0 would let it through.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0) || !std::isfinite(v))
    return false;
#else
  // A C++ library without from_chars for doubles (the web page's): strtod,
  // held to what from_chars takes, a plain decimal number with no blank,
  // sign or hexadecimal prefix before it, and refused when out of range.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.') ||
      s.find_first_of("xX") != std::string::npos)
    return false;
  char* end = nullptr;
  // strtod tells of an out-of-range number through errno and does not clear it on success, so an
  // older error left there would refuse a good number.
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !(v >= 0) || !std::isfinite(v)) return false;
#endif
  *out = v;
  return true;
}

// An X window id: decimal, or hexadecimal after 0x; never 0.
bool ParseWindowId(const std::string& s, uint64_t* out) {
  // More than two characters are needed, so a bare "0x" is read as decimal, stops at the x and is
  // refused.
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  // In base 16 from_chars does not take the prefix itself, so it is stepped over: "0x1f" is read
  // from "1f" and gives 31.
  const char* first = s.data() + (hex ? 2 : 0);
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v, hex ? 16 : 10);
  // Ids are held to 32 bits. Zero is refused because Run passes 0 to the platform when no window
  // id was given.
  if (ec != std::errc() || end != s.data() + s.size() || v == 0 || v > 0xFFFFFFFFu) return false;
  *out = v;
  return true;
}

}  // namespace

// The numbers in this text are plain characters tied to no constant: a change to kMaxPoints, to
// the scale range or to an option's name in ParseOptions has to be made here too.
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
         "  --count N          show N points without asking (N as the prompt reads it)\n"
         "  --frames N         end (status 0) when frame N is done, as F10 would\n"
         "  --screenshot FILE  when the program ends, save the screen as an indexed PNG\n"
         "  --fps N            run at most N frames a second (uncapped by default or with\n"
         "                     N 0; a fast machine swaps the colour ramps many times a\n"
         "                     second, which flashes)\n"
         "  --record FILE      record the animation as an animated GIF, every frame from\n"
         "                     the first to the program's end; caps the rate at 30 frames\n"
         "                     a second unless --fps gives another\n"
         "  --report FILE      when the program ends, write one JSON object of the run\n"
         "                     (count, frames, seconds, rates, code level, how it ended,\n"
         "                     exit status) into FILE, or to standard output for -\n"
         "  --scale N          window scale, 1 to 16 (default: the largest that fits the\n"
         "                     desktop)\n"
         "  --fullscreen       start in fullscreen (F11 toggles it)\n"
         "  -window-id ID      draw into the X window ID (decimal or 0x hexadecimal), as a\n"
         "                     screensaver or wallpaper: no prompt, --count points (400\n"
         "                     if not given); also --window-id, and the screensaver's\n"
         "                     XSCREENSAVER_WINDOW\n"
         "  -root              the same into the root window (or XSCREENSAVER_WINDOW's);\n"
         "                     also --root\n"
         "  --help             show this and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "In the window or a key script, F12 saves a numbered screenshot in the current\n"
         "folder, and F9 starts and stops a numbered recording there (at 30 frames a\n"
         "second unless --fps gives another).\n"
         "An option given more than once takes its last value (a window id wins over\n"
         "-root), so that a later option overrides an earlier one.\n"
         "exit status: 0 normal end, 1 fatal error (a screenshot not written, a\n"
         "recording cut by a write error), 2 bad command line, 3 headless key script\n"
         "ended while a key was awaited\n";
}

// args comes without the program's name. --help and --version only set a flag and the walk goes
// on, so a bad option after --help is still an error; main looks at the flags once the parse has
// succeeded.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error,
                                    const char* saver_window) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "--report -" works, and "--keys
    // --headless" types the text "--headless". Moving i on keeps the loop from reading the value
    // as an option. The reference a still names the option afterwards, as the messages need.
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
      // Parsed here and not when typing starts, so a mistake in the script is reported before the
      // platform is configured.
      o.keys = ParseKeyScript(v, &why);
      if (!o.keys) {
        *error = "--keys: " + why;
        return std::nullopt;
      }
    } else if (a == "--count") {
      if (!value(&v)) return std::nullopt;
      const NumberReading reading = ReadNumber(v);
      if (reading.status != NumberReading::Status::kOk) {
        *error = "--count needs one number, as the prompt takes it, not '" + v + "'";
        return std::nullopt;
      }
      // Stored as read, with no upper limit applied: Spiral::LimitCount does that at start-up,
      // where 1000 becomes 400.
      o.count = reading.value;
    } else if (a == "-window-id" || a == "--window-id") {
      if (!value(&v)) return std::nullopt;
      if (!ParseWindowId(v, &o.window_id)) {
        *error = a + " needs a window id, decimal or 0x hexadecimal, not '" + v + "'";
        return std::nullopt;
      }
      o.into = Options::Into::kWindowId;
    } else if (a == "-root" || a == "--root") {
      // Leaves a window id given earlier in force, so "-window-id 5 -root" and "-root -window-id
      // 5" both draw into window 5.
      if (o.into != Options::Into::kWindowId) o.into = Options::Into::kRootWindow;
    } else if (a == "--report") {
      if (!value(&v)) return std::nullopt;
      // An empty name means to Run that no report was asked for, so it cannot be taken as a value.
      if (v.empty()) {
        *error = "--report needs a file name, or - for standard output";
        return std::nullopt;
      }
      o.report = v;
    } else if (a == "--frames") {
      int64_t n = 0;
      if (!value(&v)) return std::nullopt;
      if (!ParseInt(v, 0, INT64_MAX, &n)) {
        *error = "--frames needs a whole number of 0 or more, not '" + v + "'";
        return std::nullopt;
      }
      // The optional keeps a limit of 0 frames apart from no limit, which Spiral turns into the
      // largest int64_t.
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(&v)) return std::nullopt;
      // An empty string is also the field's default, so it could not be told from an option never
      // given.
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
      // A rate of 0 equals the field's default, and PaceFrame returns without waiting for it.
      if (!ParseRate(v, &o.fps)) {
        *error = "--fps needs a number of 0 (no cap) or more, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--scale") {
      int64_t n = 0;
      if (!value(&v)) return std::nullopt;
      if (!ParseInt(v, 1, 16, &n)) {
        *error = "--scale needs a whole number from 1 to 16, not '" + v + "'";
        return std::nullopt;
      }
      // The cast loses nothing, as n lies in 1 to 16. 0 is kept out because in this field it means
      // fitting the desktop.
      o.scale = static_cast<int>(n);
    } else {
      *error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // A screensaver names the window it gives in its environment; -root
  // draws there (the screensaver's root), and so does a run given no
  // window of its own. A window id on the command line wins, and a
  // headless run has no use for it.
  if (saver_window != nullptr && o.into != Options::Into::kWindowId && !o.headless) {
    // A variable that is set but holds no valid id stops the run with an error instead of falling
    // back to a window of its own.
    if (!ParseWindowId(saver_window, &o.window_id)) {
      *error = std::string("XSCREENSAVER_WINDOW is no window id: '") + saver_window + "'";
      return std::nullopt;
    }
    o.into = Options::Into::kWindowId;
  }
  // Tested after the walk, so "--headless -root" and "-root --headless" are both refused. The
  // environment cannot cause this, since a headless run skips it above.
  if (IntoForeignWindow(o) && o.headless) {
    *error = "--headless draws into no window, so not into one given";
    return std::nullopt;
  }
  return o;
}

}  // namespace spiral
