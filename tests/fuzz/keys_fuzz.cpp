// Fuzz target: any string as a --keys script.
//
// The parser either gives steps that print back to a script which parses to
// the very same steps (and prints the same again), or refuses the script
// with a one-line message that names a position inside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/script/key_script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool SameStep(const spiral::ScriptStep& a, const spiral::ScriptStep& b) {
  return a.wait_ms == b.wait_ms && a.press.key == b.press.key && a.press.mods == b.press.mods &&
         a.press.ch == b.press.ch && a.press.text == b.press.text &&
         a.press.repeat == b.press.repeat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto steps = spiral::ParseKeyScript(script, &error);
  if (!steps) {
    FUZZ_CHECK(error.rfind("key script: ", 0) == 0, "error \"%s\"", error.c_str());
    for (char c : error)
      FUZZ_CHECK(c >= ' ' && c <= '~', "error \"%s\" is not one printable line", error.c_str());
    const size_t at = error.rfind("position ");
    FUZZ_CHECK(at != std::string::npos, "error \"%s\" names no position", error.c_str());
    const long position = std::strtol(error.c_str() + at + 9, nullptr, 10);
    FUZZ_CHECK(position >= 1 && static_cast<size_t>(position) <= size,
               "error \"%s\": position outside the script of %zu characters", error.c_str(), size);
    return 0;
  }
  const auto text = spiral::FormatKeyScript(*steps);
  FUZZ_CHECK(text.has_value(), "the steps of \"%s\" do not print", script.c_str());
  std::string again_error;
  const auto again = spiral::ParseKeyScript(*text, &again_error);
  FUZZ_CHECK(again.has_value(), "\"%s\" printed as \"%s\", which does not parse: %s",
             script.c_str(), text->c_str(), again_error.c_str());
  FUZZ_CHECK(again->size() == steps->size(), "\"%s\" printed as \"%s\": %zu steps, not %zu",
             script.c_str(), text->c_str(), again->size(), steps->size());
  for (size_t i = 0; i < steps->size(); ++i)
    FUZZ_CHECK(SameStep((*steps)[i], (*again)[i]), "\"%s\" printed as \"%s\": step %zu differs",
               script.c_str(), text->c_str(), i + 1);
  const auto text_again = spiral::FormatKeyScript(*again);
  FUZZ_CHECK(text_again == text, "\"%s\" printed as \"%s\", then as \"%s\"", script.c_str(),
             text->c_str(), text_again ? text_again->c_str() : "nothing");
  return 0;
}
