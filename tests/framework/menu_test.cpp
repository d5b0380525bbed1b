/*
 * Checks the menu: how its pages are built, how keys move through them, and what choosing an entry
 * does. buildMenus fills the root, configure, controls and display mode pages; onKeyDown then acts
 * on the selected entry of the current page. Switches flip the variable they point to, key entries
 * wait for the next key, submenus open, and other entries reach onMenuItem or the framework's own
 * actions. Tests often set current and selected directly, so the index of an entry on its page
 * matters throughout.
 */
#include "framework/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/controls.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/win32_test_support.h"

namespace {

// Texts include the current value, so comparing them also checks what a switch or binding shows.
std::vector<std::string> textsOf(const MenuPage* page) {
  std::vector<std::string> texts;
  for (const MenuEntry* entry : page->entries) texts.push_back(entry->text);
  return texts;
}

// An application that, like a demo, puts its own switches first.
class DemoLikeApplication : public RecordingApplication {
 public:
  // The own entry goes in before the base class adds its pages and so takes index 0. On the root
  // this leaves Toggle Fullscreen at 1, Configure at 2 and Exit at 3, the indexes used below.
  void buildMenus() override {
    menu->root->addEntry("Selfshadowing: ", &selfShadowing, ENTRY_BOOL);
    Application::buildMenus();
  }
  // Counts the calls and still lets the base class handle the entry, which the display mode test
  // needs for its choice to take effect.
  bool onMenuItem() override {
    menuItems++;
    return Application::onMenuItem();
  }
  bool selfShadowing = true;
  int menuItems = 0;
};

class Menu : public testing::Test {
 protected:
  // The menu has to be visible, or the arrow keys would be recorded as camera movement instead.
  void SetUp() override {
    resetProgramState();
    app = std::make_unique<DemoLikeApplication>();
    app->buildMenus();
    menuVisible = true;
  }
  // Several tests choose Exit or Toggle Fullscreen; a request left over must not be counted in the
  // next test.
  void TearDown() override { takeCloseRequests(); }
  // Sends key presses only, in order, as the menu acts on presses and not on releases.
  void press(std::initializer_list<int> keys) {
    for (int key : keys) app->onKeyDown(key);
  }
  MenuPage* current() const { return app->menu->current; }

  ScriptedNativeSystem native;
  std::unique_ptr<DemoLikeApplication> app;
};

TEST_F(Menu, BuildsTheStandardPagesAfterTheApplicationsEntries) {
  EXPECT_EQ(textsOf(app->menu->root),
            (std::vector<std::string>{"Selfshadowing: True", "Toggle Fullscreen", "Configure", "Exit"}));
  EXPECT_EQ(textsOf(app->configureMenu), (std::vector<std::string>{"Set Fullscreen mode", "Controls"}));
  EXPECT_EQ(textsOf(app->controlsMenu),
            (std::vector<std::string>{"Invert Mouse: True", "Forward: Up Arrow", "Backward: Down Arrow",
                                      "Left: Left Arrow", "Right: Right Arrow", "Up: Ctrl", "Down: Shift",
                                      "Reset camera: Enter", "Toggle Fps: Space", "Menu: F1", "Console: Tab",
                                      "Screenshot: F9"}));
  // Opening a page follows submenu and Escape follows parent, so both directions are checked.
  EXPECT_EQ(app->menu->root->entries[2]->submenu, app->configureMenu);
  EXPECT_EQ(app->configureMenu->entries[0]->submenu, app->displayModeMenu);
  EXPECT_EQ(app->configureMenu->entries[1]->submenu, app->controlsMenu);
  EXPECT_EQ(app->controlsMenu->parent, app->configureMenu);
  EXPECT_EQ(app->configureMenu->parent, app->menu->root);
  EXPECT_EQ(app->displayModeMenu->getEntryCount(), 0);  // no display modes known
}

TEST_F(Menu, HighlightWrapsAroundBothWays) {
  // Up from the first of four entries lands on index 3, and Down from there returns to 0.
  press({VK_UP});
  EXPECT_EQ(current()->selected, 3);
  press({VK_DOWN});
  EXPECT_EQ(current()->selected, 0);
  press({VK_DOWN, VK_DOWN});
  EXPECT_EQ(current()->selected, 2);
}

TEST_F(Menu, EscapeGoesUpOneLevelAndHidesAtTheRoot) {
  // Two steps down reach index 2, Configure, and Enter opens its page.
  press({VK_DOWN, VK_DOWN, VK_RETURN});  // Configure
  ASSERT_EQ(current(), app->configureMenu);
  press({VK_DOWN, VK_RETURN});  // Controls
  ASSERT_EQ(current(), app->controlsMenu);
  // Moves the highlight of the controls page to 1, to see whether it is kept after leaving.
  press({VK_DOWN});
  press({VK_ESCAPE});
  EXPECT_EQ(current(), app->configureMenu);
  EXPECT_TRUE(menuVisible);
  // The first Escape goes from Configure to the root, the second hides the menu.
  press({VK_ESCAPE, VK_ESCAPE});
  EXPECT_EQ(current(), app->menu->root);
  EXPECT_FALSE(menuVisible);
  // The menu reopens where it was left, each page keeping its highlight.
  EXPECT_EQ(app->menu->root->selected, 2);
  EXPECT_EQ(app->controlsMenu->selected, 1);
}

TEST_F(Menu, LeftAndRightFlipOnlySwitches) {
  press({VK_LEFT});
  EXPECT_FALSE(app->selfShadowing);
  // The label is rebuilt when the variable flips, so text and value stay in step.
  EXPECT_STREQ(current()->entries[0]->text, "Selfshadowing: False");
  press({VK_RIGHT});
  EXPECT_TRUE(app->selfShadowing);
  // Index 1 is Toggle Fullscreen; if an arrow key ran it, restartRequested would be set.
  press({VK_DOWN, VK_LEFT, VK_RIGHT});  // a command: nothing
  EXPECT_FALSE(restartRequested);
  app->menu->current = app->controlsMenu;
  app->controlsMenu->selected = 1;
  press({VK_LEFT});  // a key binding: nothing
  EXPECT_STREQ(current()->entries[1]->text, "Forward: Up Arrow");
  // Only Enter starts waiting for a key, so an arrow cannot begin a rebinding by accident.
  EXPECT_FALSE(awaitingKey);
  app->controlsMenu->selected = 0;
  press({VK_RETURN});  // Enter flips a switch too
  EXPECT_FALSE(invertMouse);
  EXPECT_STREQ(current()->entries[0]->text, "Invert Mouse: False");
}

struct AssignCase {
  int key;
  int boundAfter;
  // Shows the old key again when the pressed one was refused.
  const char* textAfter;
};

std::ostream& operator<<(std::ostream& out, const AssignCase& c) { return out << "key " << c.key; }

class KeyAssignment : public Menu, public testing::WithParamInterface<AssignCase> {};

// Enter puts "-?-" in place of the key name, and the next key press ends the waiting whether it is
// accepted or not. A key without a name cannot be shown and leaves the old binding.
TEST_P(KeyAssignment, BindsNamedKeysOnly) {
  app->menu->current = app->controlsMenu;
  app->controlsMenu->selected = 1;  // Forward
  press({VK_RETURN});
  EXPECT_TRUE(awaitingKey);
  EXPECT_STREQ(current()->entries[1]->text, "Forward: -?-");
  press({GetParam().key});
  EXPECT_FALSE(awaitingKey);
  // The assigned key does nothing else: Escape, for one, must not hide the menu here.
  EXPECT_TRUE(menuVisible);
  EXPECT_EQ(keyForward, GetParam().boundAfter);
  EXPECT_STREQ(current()->entries[1]->text, GetParam().textAfter);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAssignment,
                         testing::Values(AssignCase{'W', 'W', "Forward: W"},
                                         AssignCase{VK_NUMPAD5, VK_NUMPAD5, "Forward: Numpad 5"},
                                         // Escape has no name: the old binding stays.
                                         AssignCase{VK_ESCAPE, VK_UP, "Forward: Up Arrow"},
                                         // A key another action uses is bound all the same.
                                         AssignCase{VK_SPACE, VK_SPACE, "Forward: Space"}));

// Both keys are handled ahead of other input, so a menu key on Enter would close the menu instead
// of choosing. The console in turn needs Enter to run a line, Backspace to erase and C to type and
// copy.
TEST_F(Menu, MenuAndConsoleKeysRefuseTheKeysTheMenuAndConsoleNeed) {
  app->menu->current = app->controlsMenu;
  struct Case {
    // Index on the controls page: 1 is Forward, 9 is Menu and 10 is Console.
    int entry;
    const int* binding;
    int key;
    int boundAfter;
  };
  const Case cases[] = {
      {9, &keyMenu, VK_RETURN, VK_F1},
      {9, &keyMenu, VK_DOWN, VK_F1},
      {9, &keyMenu, VK_LEFT, VK_F1},
      {10, &keyConsole, VK_RETURN, VK_TAB},
      {10, &keyConsole, VK_BACK, VK_TAB},
      {10, &keyConsole, 'C', VK_TAB},
      {9, &keyMenu, 'M', 'M'},
      {10, &keyConsole, VK_F2, VK_F2},
      // Every other action may still take them.
      {1, &keyForward, VK_RETURN, VK_RETURN},
  };
  for (const Case& c : cases) {
    app->controlsMenu->selected = c.entry;
    // Starts waiting on the selected entry; the key of the case follows as a separate press.
    press({VK_RETURN});
    ASSERT_TRUE(awaitingKey) << c.entry;
    press({c.key});
    EXPECT_EQ(*c.binding, c.boundAfter) << "entry " << c.entry << ", key " << c.key;
    // Back to the defaults, so a binding accepted in one case cannot affect the keys of the next.
    setDefaultKeyBindings();
  }
  // After a refused Enter the menu still chooses with Enter.
  app->controlsMenu->selected = 9;
  // The first Enter starts the waiting, the second is offered as the new key and refused, and the
  // label shows F1 again.
  press({VK_RETURN, VK_RETURN});
  EXPECT_STREQ(current()->entries[9]->text, "Menu: F1");
  // A third Enter starts the waiting anew, which it could not do had it become the menu key.
  press({VK_RETURN});
  EXPECT_TRUE(awaitingKey);
}

TEST_F(Menu, ExitAndToggleFullscreenAreTheFrameworksOwnEntries) {
  // On another page, or added to the root by the application, the same
  // texts are plain commands for onMenuItem.
  app->configureMenu->addEntry("Exit");
  app->configureMenu->addEntry("Toggle Fullscreen");
  app->menu->current = app->configureMenu;
  // The page already holds two entries, so the added Exit is at 2 and the added Toggle Fullscreen
  // at 3.
  app->configureMenu->selected = 2;
  press({VK_RETURN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(app->menuItems, 2);
  EXPECT_EQ(takeCloseRequests(), 0);
  EXPECT_FALSE(restartRequested);

  app->menu->current = app->menu->root;
  app->menu->root->selected = 1;  // Toggle Fullscreen
  press({VK_RETURN});
  EXPECT_TRUE(restartRequested);
  EXPECT_TRUE(fullscreen);
  // Switching the mode from the menu also closes the window. Taking the count resets it, so the
  // check after Exit sees that request alone.
  EXPECT_EQ(takeCloseRequests(), 1);
  app->menu->root->selected = 3;  // Exit
  press({VK_RETURN});
  EXPECT_EQ(takeCloseRequests(), 1);
  // The framework's own entries never reached onMenuItem, so the count is still 2.
  EXPECT_EQ(app->menuItems, 2);

  app->menu->root->addEntry("Exit");
  // The added Exit sits behind the framework's one at 3. It has the same text on the same page, so
  // the two cannot be told apart by label.
  app->menu->root->selected = 4;
  press({VK_RETURN});
  EXPECT_EQ(takeCloseRequests(), 0);
  EXPECT_EQ(app->menuItems, 3);
}

TEST_F(Menu, KeysOnAPageWithoutEntriesDoNothingButEscape) {
  // No display modes were listed, which leaves this page empty.
  app->menu->current = app->displayModeMenu;
  press({VK_DOWN, VK_UP, VK_LEFT, VK_RETURN});
  // There is no entry to wrap around to, so the highlight has to stay at 0.
  EXPECT_EQ(current()->selected, 0);
  EXPECT_EQ(app->menuItems, 0);
  press({VK_ESCAPE});
  EXPECT_EQ(current(), app->configureMenu);
}

TEST(DisplayModeMenu, ListsTheUsableModesAndTakesTheChosenOne) {
  resetProgramState();
  ScriptedNativeSystem native;
  // Out of order and with sizes repeated, yet the page lists each size once, in rising order. For
  // 800 by 600 the choice brings 75 Hz from the 32-bit mode, not 60 from the 16-bit one.
  native.system.modes = {
      {1024, 768, 32, 60}, {640, 480, 32, 60}, {800, 600, 16, 60}, {800, 600, 32, 75}, {1024, 768, 32, 85}};
  // Set before the menus are built, so that the entry of the configured size gets its mark.
  fullscreenWidth = 1024;
  fullscreenHeight = 768;
  DemoLikeApplication app;
  // Has to come before buildMenus, which makes the page from this list.
  app.createDisplayModeList();
  app.buildMenus();
  MenuPage* page = app.displayModeMenu;
  EXPECT_EQ(textsOf(page), (std::vector<std::string>{"640X480", "800X600", "1024X768"}));
  EXPECT_TRUE(page->entries[2]->marked);  // the configured size
  menuVisible = true;
  app.menu->current = page;
  // From the first entry, 640X480, down to 800X600.
  app.onKeyDown(VK_DOWN);
  app.onKeyDown(VK_RETURN);
  EXPECT_EQ(app.menuItems, 1);
  EXPECT_EQ(fullscreenWidth, 800);
  EXPECT_EQ(fullscreenHeight, 600);
  EXPECT_EQ(fullscreenRefreshRate, 75);
  EXPECT_FALSE(fullscreen);  // used at the next switch, not at once
  // The mark has moved from the third entry to the second, leaving exactly one.
  std::vector<bool> marks;
  for (const MenuEntry* entry : page->entries) marks.push_back(entry->marked);
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(menuVisible);
}

TEST(MenuPage, MarkOnlyClearsEveryOtherMark) {
  MenuPage page;
  // Two entries share a text, so a mark set by comparing texts would end up on both.
  for (const char* text : {"640X480", "800X600", "800X600", "1024X768"}) page.addEntry(text);
  page.entries[1]->marked = page.entries[2]->marked = true;
  // Starts with two marks, of which index 1 has to go and index 2 to stay.
  page.markOnly(2);
  std::vector<bool> marks;
  for (const MenuEntry* entry : page.entries) marks.push_back(entry->marked);
  EXPECT_EQ(marks, (std::vector<bool>{false, false, true, false}));
}

TEST(MenuEntry, ValueTextReplacesWhatFollowsTheLastColon) {
  // The variable is only pointed to; its code decides whether the new entry shows a value.
  int key = 999;  // no name: the label stays as it is
  MenuEntry entry("Time: Start: ", &key, ENTRY_KEY);
  EXPECT_STREQ(entry.text, "Time: Start: ");
  entry.setValueText("F3");
  EXPECT_STREQ(entry.text, "Time: Start: F3");
  // The new value replaces "F3" and does not follow it, and the first colon stays part of the
  // label.
  entry.setValueText("Numpad 0");
  EXPECT_STREQ(entry.text, "Time: Start: Numpad 0");
}

TEST(KeyNames, NameTheBindableKeysOnly) {
  struct Case {
    int code;
    const char* name;
  };
  for (const Case& c : {Case{9, "Tab"}, Case{13, "Enter"}, Case{46, "Delete"}, Case{40, "Down Arrow"},
                        Case{48, "0"}, Case{90, "Z"}, Case{105, "Numpad 9"}, Case{106, "*"},
                        Case{108, "Separator"}, Case{110, "Decimal"}, Case{112, "F1"}, Case{123, "F12"},
                        Case{33, "Page Up"}, Case{44, "Print Screen"}, Case{91, "Left Windows"},
                        Case{144, "Num Lock"}, Case{186, "Semicolon"}, Case{189, "Minus"}, Case{222, "Quote"}}) {
    EXPECT_STREQ(getKeyName(c.code), c.name) << c.code;
  }
  // Escape is 27 and Alt is 18. The last code is not cut to 16 bits, unlike in setKeyState, so it
  // does not count as A.
  for (int unnamed : {0, 27, 18, 124, 0x10000 + 'A'}) EXPECT_EQ(getKeyName(unnamed), nullptr);
  // A set drops repeated codes, so its size equals the table's only if no code occurs twice.
  std::set<int> codes;
  for (const KeyName& key : keyNames) codes.insert(key.code);
  EXPECT_EQ(codes.size(), static_cast<size_t>(kKeyNameCount));  // no code twice
}

}  // namespace
