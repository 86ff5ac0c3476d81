// The command line's options, parsed: the ways into a window someone else
// made, and the count given with the command.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spiral {
namespace {

TEST(Options, WindowsSomeoneElseMade) {
  using Into = Options::Into;
  struct Case {
    std::vector<std::string> args;
    const char* saver_window;  // XSCREENSAVER_WINDOW, or nullptr
    Into into;
    uint64_t id;
  } cases[] = {
      {{}, nullptr, Into::kOwnWindow, 0},
      {{"-window-id", "4194311"}, nullptr, Into::kWindowId, 4194311},
      {{"--window-id", "0x400007"}, nullptr, Into::kWindowId, 0x400007},
      {{"-window-id", "0X1f"}, nullptr, Into::kWindowId, 0x1f},
      {{"-root"}, nullptr, Into::kRootWindow, 0},
      {{"--root"}, nullptr, Into::kRootWindow, 0},
      // The screensaver's own window, with -root or without.
      {{"-root"}, "0x600001", Into::kWindowId, 0x600001},
      {{}, "6291457", Into::kWindowId, 6291457},
      // The command line's id wins; a headless run takes no window.
      {{"-window-id", "77", "-root"}, "0x600001", Into::kWindowId, 77},
      {{"--headless"}, "0x600001", Into::kOwnWindow, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<Options> o = ParseOptions(c.args, &error, c.saver_window);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->into, c.into);
    EXPECT_EQ(o->window_id, c.id);
    EXPECT_EQ(IntoForeignWindow(*o), c.into != Into::kOwnWindow);
  }
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"-window-id", "0"},
                                              {"-window-id", "x"},
                                              {"-window-id", "0x"},
                                              {"-window-id", "-3"},
                                              {"-window-id", "0x100000000"},
                                              {"-window-id", "12 "},
                                              {"-window-id"},
                                              {"--headless", "-root"}}) {
    std::string error;
    EXPECT_FALSE(ParseOptions(bad, &error)) << bad.back();
    EXPECT_NE(error, "");
  }
  std::string error;
  EXPECT_FALSE(ParseOptions({}, &error, "not-a-window"));
  EXPECT_EQ(error, "XSCREENSAVER_WINDOW is no window id: 'not-a-window'");
}

// --count reads its value as the prompt reads a line; a line the prompt
// would answer with "Redo from start" is a bad command line.
TEST(Options, CountIsReadAsThePromptReadsIt) {
  struct Case {
    const char* text;
    float value;
  } good[] = {{"400", 400}, {"12", 12}, {" 7 ", 7}, {"2.5", 2.5f},
              {"1e2", 100}, {"-3", -3}, {"", 0}};  // an empty line is 0 at the prompt too
  for (const Case& c : good) {
    std::string error;
    const std::optional<Options> o = ParseOptions({"--count", c.text}, &error);
    ASSERT_TRUE(o) << c.text << ": " << error;
    ASSERT_TRUE(o->count);
    EXPECT_EQ(*o->count, c.value) << c.text;
  }
  for (const char* bad : {"12x", "1,2", "1e99", "4+"}) {
    std::string error;
    EXPECT_FALSE(ParseOptions({"--count", bad}, &error)) << bad;
  }
  std::string error;
  const std::optional<Options> capped = ParseOptions({"--fps", "0"}, &error);
  ASSERT_TRUE(capped) << error;
  EXPECT_EQ(capped->fps, 0);
}

}  // namespace
}  // namespace spiral
