/*
 * Drives the in-game console through the same entry points as real input, onChar and onKeyDown,
 * and checks the history, the camera and the clipboard. Typed characters collect in commandLine at
 * cursorPos; Enter echoes the line with a leading ">", runs it and appends the reply line by line.
 * The Console fixture starts with the console shown and a known camera, because characters typed
 * while it is hidden are dropped. Clipboard tests also need a window and the scripted key state of
 * ScriptedNativeSystem.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/application.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/win32_test_support.h"
#include "support/console_history.h"

namespace {

// Holds an application with a visible console and a scripted window system that replaces the real
// one.
class Console : public testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    app = std::make_unique<RecordingApplication>();
    // Characters without a width in the font are refused by onChar, so without this nothing could
    // be typed.
    app->giveFontWidths();
    // Six different numbers, so that swapped axes or position mixed up with angles cannot go
    // unnoticed.
    app->position = {1.0f, 2.0f, 3.0f};
    app->angles = {0.25f, 0.5f, 0.75f};
    consoleVisible = true;
  }
  void type(const char* text) {
    // The cast keeps bytes above 0x7F from arriving as negative character codes.
    for (const char* c = text; *c != '\0'; c++) app->onChar(static_cast<unsigned char>(*c));
  }
  // Enter runs whatever the line holds, so text typed earlier in a test would become part of this
  // command.
  void run(const char* line) {
    type(line);
    app->onKeyDown(VK_RETURN);
  }
  // Declared before app, so it is destroyed after it and the application never outlives the
  // scripted system.
  ScriptedNativeSystem native;
  std::unique_ptr<RecordingApplication> app;
};

struct CommandCase {
  const char* line;
  // Leaves out the echoed ">" line, which the test puts in front itself.
  std::vector<std::string> added;  // lines added to the history
  Vector3 position;                // afterwards
  Vector3 angles;
  float moveSpeed;
};

// googletest prints a failing parameter through this, so the report shows the typed line.
std::ostream& operator<<(std::ostream& out, const CommandCase& c) { return out << '"' << c.line << '"'; }

class ConsoleCommand : public Console, public testing::WithParamInterface<CommandCase> {};

// Runs one line and compares the whole history and camera, so a command that changes something it
// should leave alone fails as well. The line and cursor must be back at zero, ready for the next
// command.
TEST_P(ConsoleCommand, RepliesAndSetsTheCamera) {
  const CommandCase& c = GetParam();
  run(c.line);
  // The echo keeps the line exactly as typed, including its letter case and spaces.
  std::vector<std::string> expected = {std::string(">") + c.line};
  expected.insert(expected.end(), c.added.begin(), c.added.end());
  EXPECT_EQ(consoleHistory(*app), expected);
  EXPECT_FLOAT_EQ(app->position.x, c.position.x);
  EXPECT_FLOAT_EQ(app->position.y, c.position.y);
  EXPECT_FLOAT_EQ(app->position.z, c.position.z);
  EXPECT_FLOAT_EQ(app->angles.x, c.angles.x);
  EXPECT_FLOAT_EQ(app->angles.y, c.angles.y);
  EXPECT_FLOAT_EQ(app->angles.z, c.angles.z);
  EXPECT_FLOAT_EQ(app->moveSpeed, c.moveSpeed);
  EXPECT_EQ(app->commandLine.getLength(), 0u);
  EXPECT_EQ(app->cursorPos, 0u);
}

// These repeat the camera set in SetUp and must be changed together with it, since rows use them
// to say "unchanged".
const Vector3 kPos = {1.0f, 2.0f, 3.0f};
const Vector3 kAng = {0.25f, 0.5f, 0.75f};
const char kNotFinite[] = "Not a finite number: nothing was changed";

// Too few numbers still set those that were read, while a number that is not finite blocks the
// whole command: "setpos 7 8" gives 7, 8, 3 but "setpos 5 6 - infinity" keeps 1, 2, 3. The
// 40-digit speed is about 1.2e39, above the largest float of about 3.4e38, and so counts as not
// finite. In "setspeed 1.5e3" the number ends before the "e", which leaves 1.5.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleCommand,
    testing::Values(
        CommandCase{"pos", {"1, 2, 3"}, kPos, kAng, 1024.0f},
        CommandCase{"PoS", {"1, 2, 3"}, kPos, kAng, 1024.0f},  // any letter case
        CommandCase{"angles", {"0.25, 0.5, 0.75"}, kPos, kAng, 1024.0f},
        CommandCase{"width", {"640"}, kPos, kAng, 1024.0f}, CommandCase{"height", {"480"}, kPos, kAng, 1024.0f},
        CommandCase{"setpos 10 20 30", {"Command OK"}, {10, 20, 30}, kAng, 1024.0f},
        CommandCase{"setpos 10,20, 30", {"Command OK"}, {10, 20, 30}, kAng, 1024.0f},
        CommandCase{"SETPOS -10 , - 20 ,-30", {"Command OK"}, {-10, -20, -30}, kAng, 1024.0f},
        // Two numbers set x and y; z stays.
        CommandCase{"setpos 7 8", {"Too few arguments"}, {7, 8, 3}, kAng, 1024.0f},
        CommandCase{"setpos 7,", {"Too few arguments"}, {7, 2, 3}, kAng, 1024.0f},
        CommandCase{"setpos 7 -", {"Too few arguments"}, {7, 2, 3}, kAng, 1024.0f},
        CommandCase{"setpos", {"Too few arguments"}, kPos, kAng, 1024.0f},
        // Only a gap between numbers may hold a comma: a leading one reads as 0.
        CommandCase{"setpos ,5 6 7", {"Command OK"}, {0, 5, 6}, kAng, 1024.0f},
        // A word reads as 0; tokens after the arguments are ignored.
        CommandCase{"setangles 1 x 2 9 9", {"Command OK"}, kPos, {1, 0, 2}, 1024.0f},
        CommandCase{"setspeed 250", {"Command OK"}, kPos, kAng, 250.0f},
        // The minus sign is a token of its own and reads as 0.
        CommandCase{"setspeed -5", {"Command OK"}, kPos, kAng, 0.0f},
        // A number holds digits and dots only.
        CommandCase{"setspeed 1.5e3", {"Command OK"}, kPos, kAng, 1.5f},
        CommandCase{"setspeed", {"Too few arguments"}, kPos, kAng, 1024.0f},
        // Numbers that are not finite change nothing, wherever they stand.
        CommandCase{"setspeed inf", {kNotFinite}, kPos, kAng, 1024.0f},
        CommandCase{"setspeed NaN", {kNotFinite}, kPos, kAng, 1024.0f},
        CommandCase{"setspeed 1234567890123456789012345678901234567890", {kNotFinite}, kPos, kAng, 1024.0f},
        CommandCase{"setpos 5 6 - infinity", {kNotFinite}, kPos, kAng, 1024.0f},
        CommandCase{"setangles nan 1 2", {kNotFinite}, kPos, kAng, 1024.0f},
        CommandCase{"setangles 1 2", {"Too few arguments"}, kPos, {1, 2, 0.75f}, 1024.0f},
        CommandCase{"fly 1 2", {"Unknown command"}, kPos, kAng, 1024.0f},
        CommandCase{"   ", {"No command given"}, kPos, kAng, 1024.0f}));

TEST_F(Console, EnterOnAnEmptyLineAddsNothing) {
  app->onKeyDown(VK_RETURN);
  // Not even the ">" echo is added, unlike a line of spaces, which is echoed and answered.
  EXPECT_EQ(app->consoleLines.count, 0u);
}

// A command of a derived application whose reply has several lines.
class MultiLineReply : public RecordingApplication {
 public:
  // The reply ends with a line feed on purpose, to show what becomes of the empty piece after it.
  bool executeCommand(TextBuffer& reply) override {
    reply.append("one\ntwo\n");
    return true;
  }
};

TEST(ConsoleHistory, SplitsRepliesAtLineFeeds) {
  resetProgramState();
  consoleVisible = true;
  MultiLineReply app;
  // This test does without the fixture, so it has to supply the glyph widths itself or the "x"
  // would be refused.
  app.giveFontWidths();
  app.onChar('x');
  app.onKeyDown(VK_RETURN);
  // The line feed after "two" starts one more, empty line, so the reply adds three lines to the
  // echo.
  EXPECT_EQ(consoleHistory(app), (std::vector<std::string>{">x", "one", "two", ""}));
  // The lines are linked, with last as the newest, so one step back from the empty line is "two".
  EXPECT_EQ(app.consoleLines.last->previous->text.getData(), std::string("two"));
  // A CR LF follows the empty last line too, which is why the text ends in two of them.
  EXPECT_EQ(std::string(app.consoleLines.toClipboardText().getData()), ">x\r\none\r\ntwo\r\n\r\n");
}

TEST(ConsoleHistory, ClipboardTextOfNoLinesIsEmpty) {
  ConsoleLineList lines;
  EXPECT_EQ(lines.toClipboardText().getLength(), 0u);
}

TEST_F(Console, CtrlCOrCtrlInsertCopiesTheHistoryWithCrLf) {
  HWND window = createTestWindow();
  ASSERT_NE(window, nullptr);
  app->window = window;
  run("pos");
  // Text still being edited is not part of the history and must stay out of the copy.
  type("not run");
  app->onKeyDown('C');  // without Ctrl: nothing
  EXPECT_EQ(native.system.clipboard, "");
  holdKey(native, VK_CONTROL, true);
  app->onKeyDown('C');
  EXPECT_EQ(native.system.clipboard, ">pos\r\n1, 2, 3\r\n");
  // Emptied so that the second key combination has to fill it again by itself.
  native.system.clipboard.clear();
  app->onKeyDown(VK_INSERT);
  EXPECT_EQ(native.system.clipboard, ">pos\r\n1, 2, 3\r\n");
  // Copying leaves the line being typed as it was; the C is not added to it.
  EXPECT_STREQ(app->commandLine.getData(), "not run");
  holdKey(native, VK_CONTROL, false);
  DestroyWindow(window);
}

// The keys of a quick Ctrl+C all read from the window system before the
// first of their messages is handled, as when they arrive within one frame.
Application* keyTarget = nullptr;
// A window procedure is a plain function and cannot reach the fixture, hence the global keyTarget.
// WM_CHAR is not passed on, so the C cannot end up in the command line.
LRESULT CALLBACK forwardKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) keyTarget->onKeyDown(static_cast<int>(wParam));
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Console, CtrlCWhoseKeysArriveTogetherCopies) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = forwardKeys;
  windowClass.lpszClassName = "ConsoleKeys";
  ASSERT_TRUE(RegisterClassA(&windowClass));
  HWND window = CreateWindowExA(0, "ConsoleKeys", "", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  app->window = window;
  // Must be set before the first key message is dispatched, since forwardKeys follows the pointer
  // unchecked.
  keyTarget = app.get();
  run("pos");
  using win32::ScriptedWindowSystem;
  // By the time the C is handled, the batch already contains the release of Ctrl. The copy works
  // only if Ctrl is judged as it was when the C went down, not as it is now.
  native.system.batches.push_back({ScriptedWindowSystem::key(VK_CONTROL, true, false, true),
                                   ScriptedWindowSystem::key('C', true, false, true),
                                   ScriptedWindowSystem::key('C', false, false, true),
                                   ScriptedWindowSystem::key(VK_CONTROL, false)});
  MSG msg;
  // Runs until the queue is empty, so the clipboard is checked after the last of the four key
  // events.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(native.system.clipboard, ">pos\r\n1, 2, 3\r\n");
  DestroyWindow(window);
  // A class can be unregistered only once its windows are gone, so the window is destroyed first.
  UnregisterClassA("ConsoleKeys", nullptr);
}

TEST_F(Console, EditsTheLineAtTheCursor) {
  type("ac");
  app->onKeyDown(VK_LEFT);
  // The cursor stood at 2 after "ac" and Left moved it to 1, so the b goes between the two and the
  // cursor ends at 2.
  type("b");  // "abc", cursor before c
  EXPECT_STREQ(app->commandLine.getData(), "abc");
  EXPECT_EQ(app->cursorPos, 2u);
  app->onKeyDown(VK_DELETE);  // erases c
  app->onKeyDown(VK_DELETE);  // at the end: nothing
  EXPECT_STREQ(app->commandLine.getData(), "ab");
  app->onKeyDown(VK_RIGHT);  // already at the end
  EXPECT_EQ(app->cursorPos, 2u);
  // Three presses for two characters: the third finds the cursor at 0 and must change nothing.
  app->onKeyDown(VK_BACK);
  app->onKeyDown(VK_BACK);
  app->onKeyDown(VK_BACK);  // at 0: nothing
  EXPECT_STREQ(app->commandLine.getData(), "");
  EXPECT_EQ(app->cursorPos, 0u);
  app->onKeyDown(VK_LEFT);
  EXPECT_EQ(app->cursorPos, 0u);
}

TEST_F(Console, TypesOnlyWhatTheFontCanDrawAndOnlyWhileShown) {
  // A glyph of width 0 counts as not drawable, so "#" is refused while 0xE9, given a width next,
  // is accepted.
  app->font.glyphs[static_cast<unsigned char>('#')].relativeWidth = 0.0f;
  app->font.glyphs[0xE9].relativeWidth = 0.5f;
  for (int c : {int{'a'}, int{'\t'}, int{'\r'}, 8, 27, int{'#'}, 0xE9, 0x100 + 'b'}) app->onChar(c);
  // The literal is in two parts because "\xE9b" would be read as one longer hex escape.
  EXPECT_STREQ(app->commandLine.getData(),
               "a\xE9"
               "b");  // the low byte of 0x162 is 'b'
  consoleVisible = false;
  app->onChar('z');
  // Still the three characters accepted above; the z arrived while the console was hidden.
  EXPECT_EQ(app->commandLine.getLength(), 3u);
}

TEST_F(Console, EscapeHidesAndKeepsTheLine) {
  type("pos");
  app->onKeyDown(VK_ESCAPE);
  EXPECT_FALSE(consoleVisible);
  // Escape neither runs nor clears the text, so it is there when the console is opened again.
  EXPECT_STREQ(app->commandLine.getData(), "pos");
}

}  // namespace
