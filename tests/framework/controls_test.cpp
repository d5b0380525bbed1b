/*
 * Checks what keys and mouse movement do to the program, from the routing of a key press to the
 * camera motion of a frame. onKeyDown offers a key to an awaited binding, the menu, the console
 * and the program's own actions, and records what is left in keys. processInput then turns the
 * recorded keys into motion, scaled by moveSpeed and frameTime, while mouseLook turns the view.
 * Much of the state is global, so the fixture resets it before each test. The key help is checked
 * against the binding table.
 */
#include "framework/controls.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/application.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/win32_test_support.h"
#include "util/text_buffer.h"

namespace {

// Shared by the suites below; those with parameters derive from it and add their own case type.
class Controls : public testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    app = std::make_unique<RecordingApplication>();
    // Right, up and forward lie on +x, +y and +z, so each movement key changes a single
    // coordinate.
    app->setAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Half a second at speed 100 moves the camera 50 units a frame, the distance behind the
    // expected positions below.
    frameTime = 0.5f;
    app->moveSpeed = 100.0f;
  }
  // Takes any close request still pending, so it is not counted in a later test.
  void TearDown() override { takeCloseRequests(); }

  // Declared before app so that it is destroyed after it.
  ScriptedNativeSystem native;
  std::unique_ptr<RecordingApplication> app;
};

// ---- Routing of key presses ------------------------------------------------------

struct RouteCase {
  // Also the source of the test's name, so it has to stay unique after spaces and punctuation are
  // dropped.
  const char* what;
  bool menuBefore, consoleBefore;
  int key;
  bool menuAfter, consoleAfter;
  bool keyRecordedDown;  // keys[key] afterwards
};

std::ostream& operator<<(std::ostream& out, const RouteCase& c) { return out << c.what; }

class KeyRouting : public Controls, public testing::WithParamInterface<RouteCase> {};

// Starts from one combination of menu and console and sends one key. A key that was used or
// swallowed must not show up in keys, or the camera would move on it.
TEST_P(KeyRouting, GoesToTheFirstCaseThatApplies) {
  const RouteCase& c = GetParam();
  menuVisible = c.menuBefore;
  consoleVisible = c.consoleBefore;
  app->onKeyDown(c.key);
  EXPECT_EQ(menuVisible, c.menuAfter);
  EXPECT_EQ(consoleVisible, c.consoleAfter);
  EXPECT_EQ(app->keys[c.key], c.keyRecordedDown);
}

// The cases use the default bindings, F1 for the menu and Tab for the console. While one of the
// two is open, the key of the other does nothing, so both are never open together.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRouting,
    testing::Values(RouteCase{"menu key opens the menu", false, false, VK_F1, true, false, false},
                    RouteCase{"menu key closes the menu", true, false, VK_F1, false, false, false},
                    RouteCase{"menu key ignored under the console", false, true, VK_F1, false, true, false},
                    RouteCase{"console key opens the console", false, false, VK_TAB, false, true, false},
                    RouteCase{"console key ignored under the menu", true, false, VK_TAB, true, false, false},
                    RouteCase{"movement key held", false, false, VK_UP, false, false, true},
                    RouteCase{"unbound key recorded", false, false, 'W', false, false, true},
                    RouteCase{"the menu swallows other keys", true, false, 'W', true, false, false},
                    RouteCase{"the console swallows other keys", false, true, 'W', false, true, false}),
    [](const testing::TestParamInfo<RouteCase>& tested) {
      // Test names may not contain spaces, so "movement key held" becomes "movementkeyheld".
      std::string name;
      for (const char* c = tested.param.what; *c != '\0'; c++) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST_F(Controls, AwaitedKeyGoesToTheBindingBeforeAnythingElse) {
  menuVisible = true;
  app->buildMenus();
  // Jumps straight to the page instead of walking there with keys.
  app->menu->current = app->controlsMenu;
  app->controlsMenu->selected = 1;  // "Forward: "
  app->onKeyDown(VK_RETURN);
  ASSERT_TRUE(awaitingKey);
  // Had the key been routed first, F1 would have closed the menu and left the binding waiting.
  app->onKeyDown(VK_F1);  // the menu key itself becomes the binding
  EXPECT_FALSE(awaitingKey);
  EXPECT_TRUE(menuVisible);
  EXPECT_EQ(keyForward, VK_F1);
}

TEST_F(Controls, ToggleFpsAndScreenshotKeysActOnlyOutsideMenuAndConsole) {
  app->onKeyDown(VK_SPACE);
  // The reset leaves the frame rate shown, so the first press turns it off.
  EXPECT_FALSE(showFps);
  // The attempt is counted even though the capture fails.
  app->captureSucceeds = false;
  app->onKeyDown(VK_F9);
  EXPECT_EQ(app->captures, 1);
  // The screenshot key is used up by its action and not recorded as held.
  EXPECT_FALSE(app->keys[VK_F9]);
  consoleVisible = true;
  // With the console open, a second Space must not switch the display back on, nor F9 capture
  // again.
  app->onKeyDown(VK_SPACE);
  app->onKeyDown(VK_F9);
  EXPECT_FALSE(showFps);
  EXPECT_EQ(app->captures, 1);
}

TEST_F(Controls, EscapeFirstReleasesTheMouseInAWindowThenCloses) {
  // The state during mouse look in a window: mouse captured and cursor hidden.
  mouseCaptured = true;
  app->showCursor(false);
  app->onKeyDown(VK_ESCAPE);
  EXPECT_FALSE(mouseCaptured);
  EXPECT_TRUE(app->cursorVisible);
  // The first press only gives the mouse back; it takes the second to ask for closing.
  EXPECT_EQ(takeCloseRequests(), 0);
  app->onKeyDown(VK_ESCAPE);
  EXPECT_EQ(takeCloseRequests(), 1);
}

TEST_F(Controls, EscapeInFullscreenCloses) {
  fullscreen = true;
  mouseCaptured = true;
  app->onKeyDown(VK_ESCAPE);
  // Fullscreen skips the step of releasing the mouse and asks to close at once.
  EXPECT_TRUE(mouseCaptured);
  EXPECT_EQ(takeCloseRequests(), 1);
}

// ---- Camera motion -----------------------------------------------------------------

struct MoveCase {
  const char* what;
  // Empty for the case in which no key is down.
  std::vector<int> held;
  Vector3 expected;  // position after one frame of 0.5 s at speed 100
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c) { return out << c.what; }

class CameraMotion : public Controls, public testing::WithParamInterface<MoveCase> {};

// Sets the held keys directly, so routing plays no part, and runs a single frame. The start at
// (10, 20, 30) shows whether the motion is added to the old position or replaces it.
TEST_P(CameraMotion, MovesAtMoveSpeedAlongTheViewAxes) {
  app->position = {10.0f, 20.0f, 30.0f};
  for (int key : GetParam().held) app->setKeyState(key, true);
  app->processInput();
  EXPECT_EQ(app->setPositions, 1);  // also with nothing held
  EXPECT_NEAR(app->position.x, GetParam().expected.x, 1e-4f);
  EXPECT_NEAR(app->position.y, GetParam().expected.y, 1e-4f);
  EXPECT_NEAR(app->position.z, GetParam().expected.z, 1e-4f);
}

// Two directions at once are not faster than one: the 50 units are shared, about 35.36 along each
// axis, so the camera still travels 50.
const float kDiagonal = 50.0f / std::sqrt(2.0f);

// Left gives 10 - 50 = -40 and down gives 20 - 50 = -30. Reset drops the starting position before
// the motion is added, so with up held the result is (0, 50, 0) and not (10, 70, 30).
INSTANTIATE_TEST_SUITE_P(
    HeldKeys, CameraMotion,
    testing::Values(MoveCase{"none", {}, {10, 20, 30}}, MoveCase{"forward", {VK_UP}, {10, 20, 80}},
                    MoveCase{"backward", {VK_DOWN}, {10, 20, -20}},
                    MoveCase{"forward and backward cancel", {VK_UP, VK_DOWN}, {10, 20, 30}},
                    MoveCase{"left", {VK_LEFT}, {-40, 20, 30}}, MoveCase{"up", {VK_CONTROL}, {10, 70, 30}},
                    MoveCase{"down", {VK_SHIFT}, {10, -30, 30}},
                    MoveCase{"forward and right", {VK_UP, VK_RIGHT}, {10 + kDiagonal, 20, 30 + kDiagonal}},
                    // Reset puts the camera at the origin, then this frame's motion.
                    MoveCase{"reset", {VK_RETURN}, {0, 0, 0}},
                    MoveCase{"reset and up", {VK_RETURN, VK_CONTROL}, {0, 50, 0}}));

TEST_F(Controls, MotionFollowsTheViewAxesAndRebinding) {
  // A view turned a quarter round the up axis: forward is world +x.
  app->setAxes({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
  // Bindings are read from the globals when the frame is processed, so the change counts at once.
  keyForward = 'W';
  app->setKeyState('W', true);
  app->setKeyState(VK_UP, true);  // no longer bound
  app->processInput();
  EXPECT_NEAR(app->position.x, 50.0f, 1e-4f);
  EXPECT_NEAR(app->position.z, 0.0f, 1e-4f);
}

TEST_F(Controls, KeyStateUsesTheLow16Bits) {
  // 0x10000 + VK_UP is 0x10026, whose low 16 bits are 0x26, again VK_UP. Without the cut the index
  // would lie far beyond the key codes.
  app->setKeyState(0x10000 + VK_UP, true);
  EXPECT_TRUE(app->keys[VK_UP]);
  app->setKeyState(VK_UP, false);
  EXPECT_FALSE(app->keys[VK_UP]);
}

// ---- Mouse look --------------------------------------------------------------------

struct LookCase {
  bool invert;
  int x, y;  // where the cursor moved, with the centre at (100, 100)
  float pitch, yaw;
};

// Shows the target point and the inversion in a failure report.
std::ostream& operator<<(std::ostream& out, const LookCase& c) {
  return out << "to (" << c.x << ", " << c.y << ")" << (c.invert ? " inverted" : "");
}

class MouseLook : public Controls, public testing::WithParamInterface<LookCase> {};

// One move from the centre at (100, 100). To (120, 104) without inversion, 4 pixels down give a
// pitch of 4 * 0.0025 = 0.01 and 20 pixels right give a yaw of -0.05.
TEST_P(MouseLook, TurnsByTheDistanceFromTheCentre) {
  const LookCase& c = GetParam();
  invertMouse = c.invert;
  // Moves are ignored unless the mouse is captured.
  mouseCaptured = true;
  windowCenterX = 100;
  windowCenterY = 100;
  app->mouseLook(c.x, c.y);  // no window: client and screen coordinates agree
  EXPECT_FLOAT_EQ(app->angles.x, c.pitch);
  EXPECT_FLOAT_EQ(app->angles.y, c.yaw);
}

// 0.0025 radians per pixel at the default speed 5.
INSTANTIATE_TEST_SUITE_P(Moves, MouseLook,
                         testing::Values(LookCase{true, 100, 90, 0.025f, 0.0f},    // up raises the pitch
                                         LookCase{false, 100, 90, -0.025f, 0.0f},  // ... unless not inverted
                                         LookCase{true, 80, 100, 0.0f, 0.05f},     // left raises the yaw
                                         LookCase{false, 120, 104, 0.01f, -0.05f}));

TEST_F(Controls, MouseLookRecentresOnEverySecondMoveOnlyWhileCaptured) {
  windowCenterX = 100;
  windowCenterY = 100;
  // Not captured: the view must not turn and the cursor must not be moved.
  app->mouseLook(50, 50);
  EXPECT_FLOAT_EQ(app->angles.y, 0.0f);
  EXPECT_TRUE(native.system.warps.empty());
  mouseCaptured = true;
  // Each move is one pixel right of the centre and turns the view by -0.0025. The cursor is put
  // back on the second and fourth move, hence two warps but four turns.
  for (int i = 0; i < 4; i++) app->mouseLook(101, 100);
  EXPECT_EQ(native.system.warps.size(), 2u);
  EXPECT_FLOAT_EQ(app->angles.y, -4 * 0.0025f);
}

// ---- Cursor and lifecycle -----------------------------------------------------------

TEST_F(Controls, ShowCursorChangesTheSystemCounterOncePerChange) {
  // The system keeps a count of show and hide calls, not a flag. If the repeated hide lowered it
  // again, a single show would no longer bring the cursor back.
  int counter = currentCursorCounter();
  app->showCursor(false);
  app->showCursor(false);
  EXPECT_EQ(currentCursorCounter(), counter - 1);
  app->showCursor(true);
  EXPECT_EQ(currentCursorCounter(), counter);
  EXPECT_TRUE(app->cursorVisible);
}

TEST_F(Controls, LeavingFullscreenShowsTheCursorAndAsksForANewWindow) {
  fullscreen = true;
  app->showCursor(false);
  app->toggleFullscreen();
  EXPECT_TRUE(restartRequested);
  EXPECT_FALSE(fullscreen);
  EXPECT_TRUE(app->cursorVisible);
  // Cleared so that the second toggle has to set it again itself.
  restartRequested = false;
  app->toggleFullscreen();
  EXPECT_TRUE(restartRequested);
  EXPECT_TRUE(fullscreen);
  EXPECT_EQ(takeCloseRequests(), 0);  // the caller closes the window
}

TEST_F(Controls, RotateViewHasNoLimits) {
  // Twice 4 radians is more than a full turn of about 6.28, yet the sum stays 8: angles are
  // neither wrapped nor clamped.
  app->rotateView(4.0f, -7.0f);
  app->rotateView(4.0f, 0.0f);
  EXPECT_FLOAT_EQ(app->angles.x, 8.0f);
  EXPECT_FLOAT_EQ(app->angles.y, -7.0f);
}

// ---- The key help ------------------------------------------------------------

std::vector<std::string> lines(const char* text) {
  // Splits at line feeds, and reports a failure if text remains after the last one.
  std::vector<std::string> out;
  std::string line;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += *c;
    }
  }
  EXPECT_TRUE(line.empty()) << "every line ends with a line feed";
  return out;
}

// The help comes from the bindings: the framework's with their defaults
// (whatever they are bound to now), the application's with their keys.
TEST_F(Controls, KeyHelpListsEveryBindingThenTheActionsThenTheFixedKeys) {
  // Rebinding forward must not show in the help, which still names Up Arrow.
  keyForward = 'W';
  // 255 has no key name, so the help falls back to "key 255".
  int next = VK_F2, unnamed = 255;
  app->keyActions.add(KeyAction{"Next view: ", &next, "next view"});
  // Given no help text, so its menu label is printed in its place.
  app->keyActions.add(KeyAction{"Odd one: ", &unnamed});
  TextBuffer text;
  appendKeyHelp(text, app->keyActions);
  const std::vector<std::string> got = lines(text.getData());
  // One line for each binding, two for the actions just added and three for the fixed keys.
  ASSERT_EQ(got.size(), static_cast<size_t>(kKeyBindingCount) + 2 + 3);
  EXPECT_EQ(got[0], "  Up Arrow             fly forward");
  for (int i = 0; i < kKeyBindingCount; i++) {
    // A null name cannot make a std::string, so the default key of every binding needs a name.
    const std::string name = getKeyName(kKeyBindings[i].defaultKey);
    EXPECT_EQ(got[i].substr(0, 2 + name.size()), "  " + name) << got[i];
    // The description starts at column 23: two spaces, then the key name padded to 21 characters.
    EXPECT_EQ(got[i].substr(23), kKeyBindings[i].action) << got[i];
  }
  EXPECT_EQ(got[kKeyBindingCount], "  F2                   next view");
  EXPECT_EQ(got[kKeyBindingCount + 1], "  key 255              Odd one: ") << "no name, no help";
  EXPECT_EQ(got.back(), "  Escape               release the mouse, or quit");
}

}  // namespace
