/*
 * Checks the text form of key presses in both directions. ParseKeyScript turns a script into a
 * list of ScriptSteps, each a key press or a wait, or gives nothing and fills in an error message.
 * FormatKeyScript turns steps back into a script, or gives nothing for steps that no script can
 * stand for. The tables fix the fields of single steps, the order of several, the wording of
 * refusals, and that printed steps parse to the same steps again.
 */
#include "platform/script/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spiral {
namespace {

// Each script here must give exactly one step. A shifted character is stored as the key that makes
// it plus Shift: "!" has ch '1' and text '!'. A capital inside braces implies Shift as well, so
// {Ctrl+C} and {Ctrl+c} differ in mods.
TEST(KeyScript, ParsesKeysModifiersAndWaits) {
  struct Case {
    const char* script;
    Key key;
    uint8_t mods;
    // ch is the unshifted key and text the character it types. Text is 0 for named keys other than
    // Space and when Ctrl or Alt is held.
    char ch, text;
    int wait_ms;
  } cases[] = {
      {"a", Key::kChar, kModNone, 'a', 'a', 0},
      {"A", Key::kChar, kModShift, 'a', 'A', 0},
      {"!", Key::kChar, kModShift, '1', '!', 0},
      {"~", Key::kChar, kModShift, '`', '~', 0},
      {"{{", Key::kChar, kModShift, '[', '{', 0},
      {"}", Key::kChar, kModShift, ']', '}', 0},
      {"{Enter}", Key::kEnter, kModNone, 0, 0, 0},
      {"{enter}", Key::kEnter, kModNone, 0, 0, 0},
      {"{Ctrl+Left}", Key::kLeft, kModCtrl, 0, 0, 0},
      {"{Shift+F10}", Key::kF10, kModShift, 0, 0, 0},
      {"{Ctrl+Alt+Shift+F10}", Key::kF10, kModCtrl | kModAlt | kModShift, 0, 0, 0},
      {"{Alt+A}", Key::kChar, kModAlt | kModShift, 'a', 0, 0},
      {"{Ctrl+C}", Key::kChar, kModCtrl | kModShift, 'c', 0, 0},
      {"{Ctrl+c}", Key::kChar, kModCtrl, 'c', 0, 0},
      {"{Shift+a}", Key::kChar, kModShift, 'a', 'A', 0},
      {"{Space}", Key::kChar, kModNone, ' ', ' ', 0},
      {"{Pause}", Key::kPause, kModNone, 0, 0, 0},
      {"{Break}", Key::kBreak, kModNone, 0, 0, 0},
      {"{PgDn}", Key::kPgDn, kModNone, 0, 0, 0},
      {"{wait 250}", Key::kNone, kModNone, 0, 0, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const auto steps = ParseKeyScript(c.script, &error);
    // The ASSERTs leave the test on failure, so front() is not reached without a step.
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 1u);
    const ScriptStep& s = steps->front();
    EXPECT_EQ(s.wait_ms, c.wait_ms);
    EXPECT_EQ(s.press.key, c.key);
    EXPECT_EQ(s.press.mods, c.mods);
    EXPECT_EQ(s.press.ch, c.ch);
    EXPECT_EQ(s.press.text, c.text);
  }
}

// A braced name counts as one step, which puts Backspace at index 2 and Enter at index 4.
TEST(KeyScript, TypesASequenceInOrder) {
  std::string error;
  const auto steps = ParseKeyScript("40{Backspace}0{Enter}", &error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 5u);
  EXPECT_EQ((*steps)[0].press.text, '4');
  EXPECT_EQ((*steps)[2].press.key, Key::kBackspace);
  EXPECT_EQ((*steps)[4].press.key, Key::kEnter);
}

TEST(KeyScript, RefusesMalformedScripts) {
  for (const char* bad : {"{", "{Enter", "{Bogus}", "{Ctrl+}", "{Hyper+A}", "{wait}", "{wait -3}",
                          "{wait 12345678}", "{}", "a\tb"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(ParseKeyScript(bad, &error));
    // rfind with start 0 can match at the front alone, so a result of 0 means the message begins
    // with the prefix.
    EXPECT_EQ(error.rfind("key script: ", 0), 0u) << error;
  }
}

// Every refusal names where in the script the fault is, on one line, even
// when the bad part holds a line break (the fuzz target found messages
// without a position and with the raw characters in them).
TEST(KeyScript, RefusalsNameThePositionOnOneLine) {
  // Positions count from 1 and point at the opening brace: in "ab{wait x}" it is the third
  // character.
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"{Bogus}", "key script: unknown key {Bogus} at position 1"},
      {"ab{wait x}", "key script: bad wait {wait x} at position 3"},
      {"1{Ctrl+}", "key script: unknown key {Ctrl+} at position 2"},
      {"{a\nb}", "key script: unknown key {a\\x0Ab} at position 1"},
      {"xy{Enter", "key script: '{' at position 3 is never closed"},
      {"a\tb", "key script: character 9 at position 2 is not printable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, &error));
    EXPECT_EQ(error, c.message);
  }
}

// Printing settles on one spelling: modifiers come out as Shift, Ctrl, Alt, and {Shift+a} becomes
// plain A. {Shift+1} keeps its braces, and {wait 0} is kept as a step.
TEST(KeyScript, PrintsStepsBackToAScript) {
  struct Case {
    const char* script;
    const char* printed;
  } cases[] = {
      {"400{Enter}", "400{Enter}"},
      {"{enter}{PGUP}{f10}", "{Enter}{PgUp}{F10}"},
      {"{{}", "{{}"},
      {"{Space}a b", " a b"},
      {"{Shift+a}A", "AA"},
      {"{Shift+1}!", "{Shift+1}!"},
      {"{Ctrl+c}{Ctrl+C}", "{Ctrl+c}{Shift+Ctrl+c}"},
      {"{Alt+A}{Ctrl+Space}{Shift+Space}", "{Shift+Alt+a}{Ctrl+Space}{Shift+Space}"},
      {"{ctrl+alt+shift+f10}", "{Shift+Ctrl+Alt+F10}"},
      {"{wait 250}{wait 0}{Pause}{Break}{NumLock}", "{wait 250}{wait 0}{Pause}{Break}{NumLock}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const auto steps = ParseKeyScript(c.script, &error);
    ASSERT_TRUE(steps) << error;
    const auto printed = FormatKeyScript(*steps);
    ASSERT_TRUE(printed);
    EXPECT_EQ(*printed, c.printed);
    // Parsing the printed text again proves that the new spelling still means the same presses,
    // which comparing strings alone would not.
    const auto again = ParseKeyScript(*printed, &error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->size(), steps->size());
    for (size_t i = 0; i < steps->size(); ++i) {
      EXPECT_EQ((*again)[i].wait_ms, (*steps)[i].wait_ms);
      EXPECT_EQ((*again)[i].press.key, (*steps)[i].press.key);
      EXPECT_EQ((*again)[i].press.mods, (*steps)[i].press.mods);
      EXPECT_EQ((*again)[i].press.ch, (*steps)[i].press.ch);
      EXPECT_EQ((*again)[i].press.text, (*steps)[i].press.text);
    }
  }
}

TEST(KeyScript, StepsNoScriptMakesDoNotPrint) {
  KeyPress repeat = CharPress('a');
  repeat.repeat = true;
  KeyPress caps;
  caps.key = Key::kCapsLock;
  KeyPress unmodified_ctrl_char = CharPress('a');
  // In the parse table a character has text 0 only with Ctrl or Alt held, so this press has no
  // spelling.
  unmodified_ctrl_char.text = 0;
  const std::vector<std::vector<ScriptStep>> cases = {
      {{repeat, 0}},
      {{caps, 0}},
      {{unmodified_ctrl_char, 0}},
      {{KeyPress{}, 10000000}},
  };
  for (const auto& steps : cases) EXPECT_FALSE(FormatKeyScript(steps));
}

}  // namespace
}  // namespace spiral
