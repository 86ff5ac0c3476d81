#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace spiral {
namespace {

TEST(KeyScript, ParsesKeysModifiersAndWaits) {
  struct Case {
    const char* script;
    Key key;
    uint8_t mods;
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
    EXPECT_EQ(error.rfind("key script: ", 0), 0u) << error;
  }
}

}  // namespace
}  // namespace spiral
