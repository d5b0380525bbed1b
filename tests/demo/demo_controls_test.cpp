// The demo's keys and console commands on a ShadowDemo without a device:
// the Controls page, the view keys and the "view" and "timings" commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/shadow_demo.h"
#include "support/recording_application.h"
#include "platform/win32/windows.h"
#include "support/console_history.h"

namespace {

// Drives the demo through its key and character handlers. SetUp resets the program-wide state
// before it builds a new demo, because flags such as menuVisible and consoleVisible are not part
// of the demo and would carry over from one test to the next.
class DemoControls : public testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    demo = std::make_unique<ShadowDemo>();
    // Printable ASCII runs from 32 to 126; each of these characters gets the same relative width.
    for (int c = 32; c < 127; c++) demo->font.glyphs[c].relativeWidth = 1.0f;
  }
  // The console's lines that the command added after its echo.
  std::vector<std::string> run(const char* line) {
    // The count before typing is also the index at which the command's echo will appear.
    unsigned before = demo->consoleLines.count;
    // The console is open only while the line is typed, so key presses a test sends afterwards are
    // handled with it closed.
    consoleVisible = true;
    // The cast keeps characters above 127 from arriving as negative values.
    for (const char* c = line; *c != '\0'; c++) demo->onChar(static_cast<unsigned char>(*c));
    demo->onKeyDown(VK_RETURN);
    consoleVisible = false;
    std::vector<std::string> all = consoleHistory(*demo);
    // at() throws when no line was added, which fails the test instead of reading past the end.
    EXPECT_EQ(all.at(before), std::string(">") + line);
    return std::vector<std::string>(all.begin() + before + 1, all.end());
  }

  std::unique_ptr<ShadowDemo> demo;
};

// The star marks the current view and the others get two blanks. Later tests rely on the
// positions: horizon_slice is entry 5.
const std::vector<std::string> kListWithLitCurrent = {"* lit",       "  self_shadow", "  exact_self_shadow",
                                                      "  reference", "  difference",  "  horizon_slice",
                                                      "  lookup",    "  normals",     "  distance_cube"};

TEST_F(DemoControls, ControlsPageEndsWithTheDemosFourActions) {
  demo->buildMenus();
  const MenuPage* controls = demo->controlsMenu;
  // ASSERT stops the test here if the count is wrong, before the fixed indices below are used.
  ASSERT_EQ(controls->getEntryCount(), 16);
  EXPECT_STREQ(controls->entries[11]->text, "Screenshot: F9");
  EXPECT_STREQ(controls->entries[12]->text, "Next view: F2");
  EXPECT_STREQ(controls->entries[13]->text, "Previous view: F3");
  EXPECT_STREQ(controls->entries[14]->text, "Pass timings: F4");
  EXPECT_STREQ(controls->entries[15]->text, "Self-shadowing mode: F5");
  // The root page keeps its entries.
  ASSERT_EQ(demo->menu->root->getEntryCount(), 6);
  EXPECT_STREQ(demo->menu->root->entries[5]->text, "Exit");
}

TEST_F(DemoControls, ViewKeysStepThroughEveryViewAndWrap) {
  // The demo starts at Lit, the first view, so one step back must wrap to the last.
  demo->onKeyDown(VK_F3);
  EXPECT_EQ(demo->currentView(), DemoView::DistanceCube);
  demo->onKeyDown(VK_F2);
  EXPECT_EQ(demo->currentView(), DemoView::Lit);
  // One full round. The last turn has i equal to Count, and the remainder 0 is Lit again.
  for (int i = 1; i <= static_cast<int>(DemoView::Count); i++) {
    demo->onKeyDown(VK_F2);
    EXPECT_EQ(static_cast<int>(demo->currentView()), i % static_cast<int>(DemoView::Count));
  }
  // Not while the menu is open; a rebound key moves with its binding.
  menuVisible = true;
  demo->onKeyDown(VK_F2);
  menuVisible = false;
  EXPECT_EQ(demo->currentView(), DemoView::Lit);
  *demo->keyActions[0].key = 'N';  // Next view
  // key is a pointer, so the write above changed the binding itself. The old key must now do
  // nothing and only N may step on.
  demo->onKeyDown(VK_F2);
  EXPECT_EQ(demo->currentView(), DemoView::Lit);
  demo->onKeyDown('N');
  EXPECT_EQ(demo->currentView(), DemoView::SelfShadow);
}

TEST_F(DemoControls, TimingsKeyFlipsTheOverlay) {
  // The first press must show the overlay, so this also checks that it starts hidden.
  demo->onKeyDown(VK_F4);
  EXPECT_TRUE(demo->passTimingsShown());
  demo->onKeyDown(VK_F4);
  EXPECT_FALSE(demo->passTimingsShown());
}

// Without a device the far-only maps are not needed yet: every mode can be
// chosen (they are loaded with the resources).
TEST_F(DemoControls, ShadowModeKeyAndCommandChooseTheMode) {
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::Near) << "the start mode";
  demo->onKeyDown(VK_F5);
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::NearFar);
  demo->onKeyDown(VK_F5);
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::Horizon);
  demo->onKeyDown(VK_F5);
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::Near);

  // The list's order is not the key's: F5 goes near, near_far, horizon, while the list starts with
  // horizon.
  const std::vector<std::string> list = {"  horizon", "* near", "  near_far"};
  EXPECT_EQ(run("shadows"), list);
  // Command and mode names are accepted in either case.
  EXPECT_EQ(run("Shadows HORIZON"), std::vector<std::string>{"Command OK"});
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::Horizon);
  // A wrong name must leave the mode alone, so the star in the reply still stands at horizon.
  std::vector<std::string> wrong = run("shadows far");
  const std::vector<std::string> expected = {"Unknown self-shadowing mode \"far\"; the modes are:", "* horizon",
                                             "  near", "  near_far"};
  EXPECT_EQ(wrong, expected);
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::Horizon);
  EXPECT_EQ(run("shadows near_far"), std::vector<std::string>{"Command OK"});
  EXPECT_EQ(demo->currentShadowMode(), SelfShadowMode::NearFar);
}

TEST_F(DemoControls, ViewCommandListsSwitchesAndAnswersAWrongNameWithTheList) {
  EXPECT_EQ(run("view"), kListWithLitCurrent);
  // Mixed case is deliberate: neither the command nor the view name depends on it.
  EXPECT_EQ(run("VIEW Horizon_Slice"), std::vector<std::string>{"Command OK"});
  EXPECT_EQ(demo->currentView(), DemoView::HorizonSlice);
  std::vector<std::string> listed = run("view");
  EXPECT_EQ(listed.at(5), "* horizon_slice");
  EXPECT_EQ(listed.at(0), "  lit");

  std::vector<std::string> wrong = run("view shadows");
  // The error line comes first and shifts the list by one, which moves horizon_slice from 5 to 6.
  ASSERT_EQ(wrong.size(), kListWithLitCurrent.size() + 1);
  EXPECT_EQ(wrong[0], "Unknown view \"shadows\"; the views are:");
  EXPECT_EQ(wrong[6], "* horizon_slice");
  EXPECT_EQ(demo->currentView(), DemoView::HorizonSlice);
  // A view name is one console word: "self shadow" is "self", not a view.
  EXPECT_EQ(run("view self shadow").at(0), "Unknown view \"self\"; the views are:");
  EXPECT_EQ(run("view lit"), std::vector<std::string>{"Command OK"});
  EXPECT_EQ(demo->currentView(), DemoView::Lit);
}

TEST_F(DemoControls, TimingsCommandTakesOnOrOff) {
  struct Case {
    const char* line;
    std::vector<std::string> reply;
    bool timingsAfter;
  };
  // The cases run in order on one demo, so each starts from the state the previous one left.
  // "timings maybe" expects true only because "timings on" came before it, and "timings 1" expects
  // false after "Timings OFF".
  const Case cases[] = {
      {"timings on", {"Command OK"}, true},
      {"timings maybe", {"Say timings on or timings off"}, true},
      {"timings", {"Too few arguments"}, true},
      {"Timings OFF", {"Command OK"}, false},
      {"timings 1", {"Say timings on or timings off"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), c.reply) << c.line;
    EXPECT_EQ(demo->passTimingsShown(), c.timingsAfter) << c.line;
  }
  // The framework's own commands still answer.
  EXPECT_EQ(run("width"), std::vector<std::string>{"640"});
  // A longer word that merely begins with a command's name must not run that command.
  EXPECT_EQ(run("views"), std::vector<std::string>{"Unknown command"});
}

}  // namespace
