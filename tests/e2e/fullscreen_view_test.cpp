// The camera's angles across fullscreen switches, with a configured
// fullscreen mode that the display does not have (the test's X server has
// one mode, larger than any configured here): with the mouse untouched the
// view does not turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/demo_session.h"

namespace fs = std::filesystem;

namespace {

const char kStartAngles[] = ">angles\r\n0, 0.5, 0\r\n";

// The console's answer to "angles", as copied to the clipboard.
std::string angles(DemoSession& demo) {
  demo.keys("Tab");
  demo.type("angles");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  std::string history = demo.clipboard();
  demo.keys("Escape");
  size_t last = history.rfind(">angles");
  return last == std::string::npos ? history : history.substr(last);
}

TEST(FullscreenView, RoundTripsToAModeTheDisplayLacksDoNotTurnTheCamera) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  for (int trip = 0; trip < 2; trip++) {
    demo.chord("alt", "Return");
    ASSERT_TRUE(demo.waitForNewWindow()) << demo.log();
    demo.settle();
    demo.chord("alt", "Return");
    ASSERT_TRUE(demo.waitForNewWindow()) << demo.log();
    demo.settle();
  }
  EXPECT_EQ(angles(demo), kStartAngles);
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(FullscreenView, StartingFullscreenInAnOddConfiguredSizeKeepsTheStartView) {
  DemoSession demo;
  fs::create_directories(demo.configFolder() / "horizon-demo");
  std::ofstream(demo.configFolder() / "horizon-demo" / "registry.reg")
      << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Fullscreen\"=dword:00000001\n"
         "\"Width\"=dword:000004d2\n\"Height\"=dword:00000237\n";  // 1234 x 567
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.settle();
  EXPECT_EQ(angles(demo), kStartAngles);
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

}  // namespace
