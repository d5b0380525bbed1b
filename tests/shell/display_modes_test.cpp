/*
 * Scripts the display modes that the system offers and checks which of them the usable list keeps,
 * in what order, and how one is found and applied. Modes go from the scripted system through
 * createUsableDisplayModeList into the fixture's list, and later calls in the same test work on
 * that list. Applying a mode goes back to the system, so a list can hold modes that are no longer
 * accepted.
 */
#include "framework/display_modes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win32/scripted_window_system.h"
#include "platform/win32/windows.h"

namespace {

using Mode = win32::NativeDisplayMode;

struct Offered {
  int width, height, bits, rate;
  bool operator==(const Offered&) const = default;
};

class DisplayModesTest : public ::testing::Test {
 protected:
  void SetUp() override { win32::setWindowSystem(&system); }
  void TearDown() override {
    // Puts the display mode back while the scripted system is still installed to receive the call.
    ChangeDisplaySettingsA(nullptr, 0);
    win32::setWindowSystem(nullptr);
  }

  // Leaves the new list in the fixture, so a test can go on to search it and apply its modes.
  std::vector<Offered> usable(const std::vector<Mode>& offered) {
    system.modes = offered;
    list.reset(createUsableDisplayModeList());
    std::vector<Offered> kept;
    for (const DisplayMode& mode : list->modes) {
      kept.push_back({mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate});
      // Each mode still points at the system's own record.
      const DEVMODEA& record = list->settings[static_cast<unsigned>(mode.settingsIndex)];
      EXPECT_EQ(static_cast<int>(record.dmPelsWidth), mode.width);
      EXPECT_EQ(static_cast<int>(record.dmDisplayFrequency), mode.refreshRate);
    }
    EXPECT_EQ(list->settingsCount, static_cast<int>(offered.size()));
    return kept;
  }

  win32::ScriptedWindowSystem system;
  std::unique_ptr<DisplayModeList> list;
};

TEST_F(DisplayModesTest, OneRefreshRatePerSizeClosestToEightyFive) {
  struct Case {
    const char* name;
    std::vector<Mode> offered;
    std::vector<Offered> kept;
  };
  // The rate nearest 85 wins for each size: 70 and 100 are both 15 away, so the first one stays.
  // Sorting must be stable, since 1280 x 720 and 960 x 960 both have 921600 pixels and keep the
  // system's order.
  const Case cases[] = {
      {"60, 75, 85 keeps 85",
       {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1024, 768, 32, 85}},
       {{1024, 768, 32, 85}}},
      {"60, 75 keeps 75", {{1024, 768, 32, 60}, {1024, 768, 32, 75}}, {{1024, 768, 32, 75}}},
      {"70 then 100 ties and keeps the earlier",
       {{1024, 768, 32, 70}, {1024, 768, 32, 100}},
       {{1024, 768, 32, 70}}},
      {"equal best rates all stay",
       {{800, 600, 32, 85}, {800, 600, 32, 60}, {800, 600, 32, 85}},
       {{800, 600, 32, 85}, {800, 600, 32, 85}}},
      {"16-bit and small modes never appear",
       {{1024, 768, 16, 85}, {640, 400, 32, 85}, {320, 240, 32, 60}, {640, 480, 32, 60}},
       {{640, 480, 32, 60}}},
      {"sorted by pixel count, equal counts in system order",
       {{1280, 1024, 32, 60}, {800, 600, 32, 60}, {1280, 720, 32, 60}, {960, 960, 32, 60}, {1024, 768, 32, 60}},
       {{800, 600, 32, 60}, {1024, 768, 32, 60}, {1280, 720, 32, 60}, {960, 960, 32, 60}, {1280, 1024, 32, 60}}},
      {"nothing offered", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(usable(c.offered), c.kept) << c.name;
}

TEST_F(DisplayModesTest, ClosestModeAndApplying) {
  usable(
      {{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {1024, 768, 32, 85}, {1280, 1024, 32, 75}});
  // The distance adds both sides: 1024 x 768 is 24 + 68 = 92 away, 800 x 600 is 200 + 100 = 300.
  int chosen = list->findClosestMode(1000, 700, 32, 85);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(list->modes[static_cast<unsigned>(chosen)].width, 1024) << "92 against 300";
  // This size is offered only at 75, so a rate that differs from the one asked for does not rule
  // out an exact size.
  EXPECT_EQ(list->modes[static_cast<unsigned>(list->findClosestMode(1280, 1024, 32, 85))].width, 1280);

  ASSERT_TRUE(list->applyMode(chosen));
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(list->applyMode(static_cast<int>(list->modes.getCount())));
  EXPECT_FALSE(list->applyMode(-1));

  system.modes.clear();  // the system no longer offers what the list holds
  EXPECT_FALSE(list->applyMode(chosen));
}

TEST_F(DisplayModesTest, EmptyListHasNoClosestModeAndAppliesNothing) {
  // The single offered mode is 16-bit and gets filtered out. The -1 that the search then returns
  // can go straight into applyMode, which refuses it.
  usable({{800, 600, 16, 60}});
  EXPECT_EQ(list->modes.getCount(), 0u);
  EXPECT_EQ(list->findClosestMode(1024, 768, 32, 85), -1);
  EXPECT_FALSE(list->applyMode(list->findClosestMode(1024, 768, 32, 85)));
}

}  // namespace
