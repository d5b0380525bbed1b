// The points where a derived application adds its own key actions, console
// commands and status lines, through a recording application that uses all
// three the way a demo would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/overlay.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/recording_backend.h"
#include "util/tokenizer.h"
#include "support/win32_test_support.h"
#include "support/console_history.h"

namespace {

class ExtendedApplication : public RecordingApplication {
 public:
  ExtendedApplication() {
    keyActions.add(KeyAction{"Next thing: ", &keyNext});
    keyActions.add(KeyAction{"Reset thing: ", &keyReset});
  }
  void onKeyAction(int index) override { actions.push_back(index); }
  // "echo WORD..." answers its words; "count" answers how many arguments
  // followed; "pos" would be the base's and never arrives here.
  bool executeApplicationCommand(const char* name, Tokenizer& arguments, TextBuffer& reply) override {
    names.push_back(name);
    std::string command = name;
    if (command == "echo") {
      while (const char* word = arguments.getToken(isWordChar)) {
        reply.append(word);
        reply.append(";");
      }
      // The name stays readable after the arguments have been read.
      reply.append(name);
      return true;
    }
    return false;
  }
  void appendStatusText(TextBuffer& text) override { text.append(status.c_str()); }

  int keyNext = VK_F2;
  int keyReset = 'R';
  std::vector<int> actions;
  std::vector<std::string> names;
  std::string status;
};

class Extensions : public testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    app = std::make_unique<ExtendedApplication>();
    app->giveFontWidths();
  }
  void TearDown() override {
    app->setRenderer<RenderBackend>(nullptr);
    takeCloseRequests();
  }
  void runLine(const char* line) {
    consoleVisible = true;
    for (const char* c = line; *c != '\0'; c++) app->onChar(static_cast<unsigned char>(*c));
    app->onKeyDown(VK_RETURN);
    consoleVisible = false;
  }

  ScriptedNativeSystem native;
  std::unique_ptr<ExtendedApplication> app;
};

// ---- Key actions -----------------------------------------------------------------

TEST_F(Extensions, ActionKeysRunTheirActionOnlyOutsideMenuAndConsole) {
  app->onKeyDown(VK_F2);
  app->onKeyDown('R');
  EXPECT_EQ(app->actions, (std::vector<int>{0, 1}));
  EXPECT_FALSE(app->keys[VK_F2]);  // an action's key is not held for the camera
  menuVisible = true;
  app->onKeyDown(VK_F2);
  menuVisible = false;
  consoleVisible = true;
  app->onKeyDown(VK_F2);
  EXPECT_EQ(app->actions.size(), 2u);
  // The framework's own bindings come first: Space still flips the counter.
  consoleVisible = false;
  app->keyNext = VK_SPACE;
  app->onKeyDown(VK_SPACE);
  EXPECT_FALSE(showFps);
  EXPECT_EQ(app->actions.size(), 2u);
  app->onKeyDown('W');  // no action: held as before
  EXPECT_TRUE(app->keys[static_cast<int>('W')]);
}

TEST_F(Extensions, ControlsPageListsTheActionsLastAndRebindsThem) {
  app->buildMenus();
  MenuPage* controls = app->controlsMenu;
  ASSERT_EQ(controls->getEntryCount(), 14);
  EXPECT_STREQ(controls->entries[11]->text, "Screenshot: F9");
  EXPECT_STREQ(controls->entries[12]->text, "Next thing: F2");
  EXPECT_STREQ(controls->entries[13]->text, "Reset thing: R");

  menuVisible = true;
  app->menu->current = controls;
  controls->selected = 12;
  app->onKeyDown(VK_RETURN);
  ASSERT_TRUE(awaitingKey);
  app->onKeyDown(VK_F7);
  EXPECT_EQ(app->keyNext, VK_F7);
  EXPECT_STREQ(controls->entries[12]->text, "Next thing: F7");
  menuVisible = false;
  app->onKeyDown(VK_F2);  // the old key is free again
  app->onKeyDown(VK_F7);
  EXPECT_EQ(app->actions, (std::vector<int>{0}));
  EXPECT_TRUE(app->keys[VK_F2]);
}

TEST_F(Extensions, WithoutActionsTheControlsPageIsTheFrameworksOwn) {
  RecordingApplication plain;
  plain.buildMenus();
  EXPECT_EQ(plain.controlsMenu->getEntryCount(), 12);
}

// ---- Console commands ----------------------------------------------------------

TEST_F(Extensions, UnknownNamesGoToTheApplicationWithTheirArguments) {
  runLine("echo one two_three 4");
  runLine("fly");
  runLine("POS");  // the base's table comes first
  EXPECT_EQ(app->names, (std::vector<std::string>{"echo", "fly"}));
  EXPECT_EQ(consoleHistory(*app), (std::vector<std::string>{">echo one two_three 4", "one;two_three;4;echo",
                                                            ">fly", "Unknown command", ">POS", "0, 0, 0"}));
}

// ---- Status lines ----------------------------------------------------------------

class StatusLines : public Extensions {
 protected:
  void SetUp() override {
    Extensions::SetUp();
    showFps = false;
    app->setRenderer(&backend);
    app->font.texture = 7;
  }
  RecordingBackend backend;
};

TEST_F(StatusLines, StandAtTheCounterPlaceWhenItIsHiddenAndUnderItWhenShown) {
  app->status = "first\nsecond";
  app->drawOverlay();
  EXPECT_EQ(backend.applies, 1);  // text state, as for the counter
  ASSERT_EQ(app->texts.size(), 2u);
  EXPECT_EQ(app->texts[0].text, "first");
  EXPECT_EQ(app->texts[1].text, "second");
  EXPECT_FLOAT_EQ(app->texts[0].x, kStatusLeft);
  EXPECT_FLOAT_EQ(app->texts[0].y, kStatusTop);
  EXPECT_FLOAT_EQ(app->texts[1].y, kStatusTop + kStatusCharHeight);
  EXPECT_FLOAT_EQ(app->texts[1].charHeight, kStatusCharHeight);

  showFps = true;
  app->texts.clear();
  app->drawOverlay();  // the counter has no value yet: only the lines, under its place
  ASSERT_EQ(app->texts.size(), 2u);
  EXPECT_FLOAT_EQ(app->texts[0].y, kStatusTopUnderCounter);
  EXPECT_GE(app->texts[0].y, 0.02f + 0.07f);  // below the counter's line
}

TEST_F(StatusLines, NoTextLeavesTheOverlayAsBefore) {
  app->drawOverlay();
  EXPECT_TRUE(app->texts.empty());
  EXPECT_EQ(backend.applies, 0);
}

}  // namespace
