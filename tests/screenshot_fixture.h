// The fixture of the screenshot tests: a graphics screen and the
// screenshots written of it, read back and removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frame/screenshot.h"
#include "services/screen.h"
#include "tests/test_support.h"

namespace spiral {

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.EnterGraphicsMode());
    screen.SetWindow(-320, -240, 319, 239, true);
  }
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  testing::IndexedImage Shoot() {
    paths.push_back(testing::TempPath(".png"));
    std::string error;
    EXPECT_TRUE(WriteScreenshot(paths.back(), screen.View(), &error)) << error;
    testing::IndexedImage image;
    EXPECT_TRUE(testing::ReadPng(paths.back(), &image, &error)) << error;
    return image;
  }

  testing::FakeBackend display;
  Screen screen{display};
  std::vector<std::string> paths;
};

}  // namespace spiral
