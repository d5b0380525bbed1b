/*
 * Drives the Win32 window, message, input, clipboard and display calls against a scripted window
 * system. A case queues native events in system.batches, takes the resulting messages with pump()
 * or PeekMessageA, and compares them with what it expects. Messages sent straight to the window
 * show up in received() but not among those taken from the queue. What the calls ask of the window
 * system is read back from the fields of system, such as warps and cursorChanges. Cases that
 * destroy their windows themselves also empty the windows list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "window_test_support.h"

using win32::ScriptedWindowSystem;

namespace {

using MessageQueueTest = ScriptedWindowTest;

// The position and size given at creation must come back through the sent messages, the client
// rectangle and the coordinate conversion alike.
TEST_F(MessageQueueTest, CreationSendsCreateThenSizeAndMoveBeforeReturning) {
  HWND window = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  ASSERT_NE(window, nullptr);
  std::vector<UINT> expected = {WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED};
  EXPECT_EQ(receivedMessages(), expected);
  // The low word holds the width and the high word the height: 200 * 65536 + 300.
  EXPECT_EQ(received()[1].lParam, MAKELPARAM(300, 200));
  EXPECT_EQ(received()[2].lParam, MAKELPARAM(10, 20));
  // The fifth message reports the showing. Its flags say the size did not change, yet the record
  // still carries the current position and size.
  const WINDOWPOS& shown = received()[4].position;
  EXPECT_TRUE(shown.flags & SWP_NOSIZE);
  EXPECT_TRUE(shown.flags & SWP_SHOWWINDOW);
  EXPECT_EQ(shown.x, 10);
  EXPECT_EQ(shown.cy, 200);

  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  // Without a frame the client area starts at the window's own position, so (5, 6) becomes (10 +
  // 5, 20 + 6).
  POINT origin{5, 6};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  EXPECT_EQ(origin.x, 15);
  EXPECT_EQ(origin.y, 26);
}

TEST_F(MessageQueueTest, NoWindowWithoutClassOrNativeWindow) {
  EXPECT_EQ(CreateWindowExA(0, "Unknown", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  // The native window is refused with this text, which must come back as the last error. No
  // message may reach the window procedure, not even WM_CREATE.
  system.refuseWindowsWith = "no display";
  EXPECT_EQ(makeWindow(), nullptr);
  EXPECT_STREQ(win32LastErrorText(), "no display");
  EXPECT_TRUE(received().empty());
}

// One native key event and the message it must become, with lParam compared as a whole so that a
// stray bit fails too.
struct KeyCase {
  const char* name;
  win32::NativeEvent event;
  UINT message;
  WPARAM key;
  DWORD lParam;
};

TEST_F(MessageQueueTest, KeysBecomeKeyMessagesWithWin32Layouts) {
  auto repeat = [](win32::NativeEvent event) {
    event.repeat = true;
    return event;
  };
  // In lParam the low word is the repeat count, bit 29 is Alt, bit 30 says the key was down
  // before, and bit 31 marks a release. The release with Alt therefore adds 0x80000000,
  // 0x40000000, 0x20000000 and 1 to 0xE0000001. F10 is a system key without Alt, so its bit 29
  // stays clear, while Alt together with Ctrl counts as AltGr and gives an ordinary key message.
  const KeyCase cases[] = {
      {"plain key", ScriptedWindowSystem::key('A', true), WM_KEYDOWN, 'A', 0x00000001},
      {"auto-repeat", repeat(ScriptedWindowSystem::key('A', true)), WM_KEYDOWN, 'A', 0x40000001},
      {"release", ScriptedWindowSystem::key(VK_UP, false), WM_KEYUP, VK_UP, 0xC0000001},
      {"Alt+Enter", ScriptedWindowSystem::key(VK_RETURN, true, true), WM_SYSKEYDOWN, VK_RETURN, 0x20000001},
      {"Alt+X", ScriptedWindowSystem::key('X', true, true), WM_SYSKEYDOWN, 'X', 0x20000001},
      {"F10", ScriptedWindowSystem::key(VK_F10, true), WM_SYSKEYDOWN, VK_F10, 0x00000001},
      {"AltGr is not Alt", ScriptedWindowSystem::key('Q', true, true, true), WM_KEYDOWN, 'Q', 0x00000001},
      {"release with Alt", ScriptedWindowSystem::key('X', false, true), WM_SYSKEYUP, 'X', 0xE0000001},
  };
  makeWindow();
  for (const KeyCase& c : cases) {
    system.batches.push_back({c.event});
    std::vector<MSG> taken = pump();
    // Index 0 is read next, so an empty result must stop the case. Later messages are not
    // compared, because a key such as Return can bring a character message after it.
    ASSERT_FALSE(taken.empty()) << c.name;
    EXPECT_EQ(taken[0].message, c.message) << c.name;
    EXPECT_EQ(taken[0].wParam, c.key) << c.name;
    // The cast keeps the low 32 bits, so the top bit of a release compares equal even where LPARAM
    // is wider and signed.
    EXPECT_EQ(static_cast<DWORD>(taken[0].lParam), c.lParam) << c.name;
  }
}

TEST_F(MessageQueueTest, CharactersAndTranslatedControlCharacters) {
  makeWindow();
  // Printable text arrives as character events of its own, while control characters have to be
  // derived from the key events. Return gives 13, and Ctrl+C gives 'C' - 64 = 3, each right behind
  // its WM_KEYDOWN.
  system.batches.push_back({ScriptedWindowSystem::character('h'), ScriptedWindowSystem::key(VK_RETURN, true),
                            ScriptedWindowSystem::character(0xE9),
                            ScriptedWindowSystem::key(VK_CONTROL, true, false, true),
                            ScriptedWindowSystem::key('C', true, false, true)});
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : pump()) got.emplace_back(msg.message, msg.wParam);
  std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, 'h'},  {WM_KEYDOWN, VK_RETURN},  {WM_CHAR, 13},
                                                   {WM_CHAR, 0xE9}, {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'},
                                                   {WM_CHAR, 3}};
  EXPECT_EQ(got, expected);
  // Pressing the general Ctrl key must also show as the left one, for programs that ask for a
  // particular side.
  EXPECT_TRUE(GetAsyncKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(GetAsyncKeyState(VK_LCONTROL) & 0x8000);
  system.batches.push_back({ScriptedWindowSystem::key(VK_CONTROL, false)});
  pump();
  EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);

  // A character typed with Alt held becomes WM_SYSCHAR instead of WM_CHAR.
  win32::NativeEvent altCharacter = ScriptedWindowSystem::character('x');
  altCharacter.alt = true;
  system.batches.push_back({altCharacter});
  std::vector<MSG> taken = pump();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_SYSCHAR));
}

// As right after a fullscreen switch: the old window is gone, the new one
// shows, and keys arrive before the window manager has focused it, so the
// window system names no window for them.
TEST_F(MessageQueueTest, KeysNamingNoWindowGoToTheProgramsWindow) {
  // This key is dropped, not kept for a later window: 'A' is absent from the messages expected at
  // the end.
  system.batches.push_back({ScriptedWindowSystem::key('A', true)});
  EXPECT_TRUE(pump().empty()) << "without a window there is no one to tell";

  HWND old = makeWindow();
  DestroyWindow(old);
  // The old window is destroyed already, so its handle must not stay in the list.
  windows.clear();
  HWND current = makeWindow();
  // An event naming a foreign window differs from one naming none: 'B' must vanish, while the keys
  // around it reach the current window.
  win32::NativeEvent elsewhere = ScriptedWindowSystem::key('B', true);
  elsewhere.window = 99;  // a window that is not the program's
  system.batches.push_back({ScriptedWindowSystem::key(VK_TAB, true), ScriptedWindowSystem::character('p'),
                            elsewhere, ScriptedWindowSystem::key(VK_F9, true)});
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const MSG& msg : pump()) {
    EXPECT_EQ(msg.hwnd, current);
    got.emplace_back(msg.message, msg.wParam);
  }
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_TAB}, {WM_CHAR, 9}, {WM_CHAR, 'p'}, {WM_KEYDOWN, VK_F9}};
  EXPECT_EQ(got, expected);
}

// The first peek reads the whole batch, so the asynchronous state already shows Ctrl released.
// GetKeyState instead moves on with each message taken: Ctrl is down for its own press and for
// 'A', then up for its release and for 'B'.
TEST_F(MessageQueueTest, KeyStateIsTheOneOfTheMessageTakenLast) {
  makeWindow();
  system.batches.push_back({ScriptedWindowSystem::key(VK_CONTROL, true, false, true),
                            ScriptedWindowSystem::key('A', true, false, true),
                            ScriptedWindowSystem::key(VK_CONTROL, false), ScriptedWindowSystem::key('B', true)});
  std::vector<bool> ctrlAtMessage;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
    ctrlAtMessage.push_back(GetKeyState(VK_CONTROL) & 0x8000);
    // The right Ctrl key must give the same state as the general one after every message.
    EXPECT_EQ(GetKeyState(VK_RCONTROL), GetKeyState(VK_CONTROL));
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000) << "every event is read already";
  }
  EXPECT_EQ(ctrlAtMessage, (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(GetKeyState('B') & 0x8000);
  // 0 and 300 lie outside the virtual key codes and must read as not pressed, without indexing
  // past a key table.
  EXPECT_EQ(GetKeyState(0), 0);
  EXPECT_EQ(GetKeyState(300), 0);
}

TEST_F(MessageQueueTest, MouseMessagesCarryClientCoordinatesAndButtons) {
  makeWindow();
  win32::NativeEvent move = ScriptedWindowSystem::mouseMove(40, 70);
  // Bit 0 of the held buttons is the left one, so the move carries MK_LBUTTON. Button events use
  // the same numbering: 1 below is the right button and 0 the left.
  move.heldButtons = 1;
  system.batches.push_back(
      {move, ScriptedWindowSystem::button(1, true, 3, 4), ScriptedWindowSystem::button(0, false, 5, 6)});
  std::vector<MSG> taken = pump();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(LOWORD(taken[0].lParam), 40);
  EXPECT_EQ(HIWORD(taken[0].lParam), 70);
  EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_RBUTTONDOWN));
  EXPECT_EQ(taken[2].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(HIWORD(taken[2].lParam), 6);
}

// The system answers each warp with a move to where the pointer went; a
// move to an earlier warp's place after the pointer was warped elsewhere is
// that warp's late echo, not the user's motion.
TEST_F(MessageQueueTest, TheEchoOfAnEarlierWarpIsDroppedAndEveryOtherMoveKept) {
  // The window's position matters here: warps are given in screen coordinates and moves in client
  // ones, so (110, 120) has to match (110 - 10, 120 - 20).
  makeWindow(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  SetCursorPos(110, 120);                                                 // client (100, 100)
  SetCursorPos(210, 220);                                                 // client (200, 200)
  system.batches.push_back({ScriptedWindowSystem::mouseMove(100, 100),    // the first warp's echo: dropped
                            ScriptedWindowSystem::mouseMove(150, 150),    // the user's
                            ScriptedWindowSystem::mouseMove(200, 200),    // the latest warp's echo
                            ScriptedWindowSystem::mouseMove(100, 100)});  // the user's, both warps answered
  std::vector<MSG> taken = pump();
  std::vector<std::pair<int, int>> moves;
  for (const MSG& msg : taken)
    if (msg.message == WM_MOUSEMOVE) moves.emplace_back(LOWORD(msg.lParam), HIWORD(msg.lParam));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{150, 150}, {200, 200}, {100, 100}}));
}

TEST_F(MessageQueueTest, ResizeAndMoveAreSentAsWindowPosChanged) {
  HWND window = makeWindow(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  // Drops the messages of the creation, so that the indexes below count from the first change.
  received().clear();
  system.batches.push_back({ScriptedWindowSystem::resized(300, 200),  // unchanged: nothing
                            ScriptedWindowSystem::resized(640, 480), ScriptedWindowSystem::moved(50, 60)});
  EXPECT_TRUE(pump().empty()) << "sent messages never appear in the queue";
  // Both real changes give WM_WINDOWPOSCHANGED first and then the specific message. The resize to
  // the present 300 by 200 adds nothing.
  std::vector<UINT> expected = {WM_WINDOWPOSCHANGED, WM_SIZE, WM_WINDOWPOSCHANGED, WM_MOVE};
  ASSERT_EQ(receivedMessages(), expected);
  // The flag tells the two records apart: clear for the resize, set for the move, which leaves the
  // size alone.
  EXPECT_FALSE(received()[0].position.flags & SWP_NOSIZE);
  EXPECT_EQ(received()[0].position.cx, 640);
  EXPECT_EQ(received()[1].lParam, MAKELPARAM(640, 480));
  EXPECT_TRUE(received()[2].position.flags & SWP_NOSIZE);
  EXPECT_EQ(received()[2].position.x, 50);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.y, 60);
}

TEST_F(MessageQueueTest, AFramedWindowReportsItsFramePositionAndClientSize) {
  // The frame offsets separate two positions: with the frame at (10, 20), the client area starts
  // at (10 + 4, 20 + 20) = (14, 40).
  system.frameLeft = 4;  // the window manager puts the frame where asked
  system.frameTop = 20;
  HWND window = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  const WINDOWPOS& shown = received().back().position;
  EXPECT_EQ(shown.x, 10) << "the position to reopen the window at";
  EXPECT_EQ(shown.y, 20);
  EXPECT_EQ(shown.cx, 300);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin.x, 14);
  EXPECT_EQ(origin.y, 40);

  received().clear();
  // The native event names the client origin, so the frame offsets are taken off for the window
  // position: 54 - 4 = 50 and 80 - 20 = 60. WM_MOVE keeps the client origin.
  system.batches.push_back({ScriptedWindowSystem::moved(54, 80)});  // client origin
  pump();
  ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
  EXPECT_EQ(received()[0].position.x, 50);
  EXPECT_EQ(received()[0].position.y, 60);
  EXPECT_EQ(received()[1].lParam, MAKELPARAM(54, 80));
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 50);
  // The reported width is that of the client area, without the frame: 50 + 300 = 350.
  EXPECT_EQ(frame.right, 350);
}

TEST_F(MessageQueueTest, QuitComesLastAndAFailedPeekKeepsTheMessage) {
  HWND window = makeWindow();
  // The quit is posted first but must be delivered after the WM_USER message posted behind it.
  // Once taken it is gone, so the third peek finds nothing.
  PostQuitMessage(7);
  PostMessageA(window, WM_USER, 1, 2);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "a failed peek leaves the record alone";
}

TEST_F(MessageQueueTest, CloseBoxPostsCloseAndDefaultCloseDestroys) {
  HWND window = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  received().clear();
  // Both events are in one batch, so the key is already waiting when the close is handled.
  system.batches.push_back({ScriptedWindowSystem::close(), ScriptedWindowSystem::key('A', true)});
  std::vector<MSG> taken = pump();
  ASSERT_EQ(taken.size(), 1u) << "the key queued behind the close dies with the window";
  EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_CLOSE));
  // Default handling of WM_CLOSE destroys the window: it is hidden first, which the position
  // record reports, and then told WM_DESTROY.
  std::vector<UINT> expected = {WM_CLOSE, WM_WINDOWPOSCHANGED, WM_DESTROY};
  EXPECT_EQ(receivedMessages(), expected);
  EXPECT_TRUE(received()[1].position.flags & SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(system.windows.back().alive);
  // A destroyed window's handle must be refused, not queued for.
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  windows.clear();
}

TEST_F(MessageQueueTest, SessionQuitAsksEveryWindowToClose) {
  HWND first = makeWindow();
  HWND second = makeWindow();
  // The quit event sets no window, and yet every window must get its own WM_CLOSE, in the order of
  // creation.
  win32::NativeEvent quit;
  quit.kind = win32::NativeEvent::Kind::QuitRequested;
  system.batches.push_back({quit});
  std::vector<MSG> taken = pump();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].hwnd, first);
  EXPECT_EQ(taken[1].hwnd, second);
  EXPECT_FALSE(IsWindow(first));
  windows.clear();
}

// The counter starts at 0 and the cursor shows while it is not negative. Going 0, -1, -2, -1, 0
// therefore changes the visibility twice: hidden on the first call, shown again on the last.
TEST_F(MessageQueueTest, CursorCounterChangesVisibilityOnlyAtZero) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(system.cursorChanges, (std::vector<bool>{false, true}));
  SetCursorPos(12, 34);
  ASSERT_EQ(system.warps.size(), 1u);
  EXPECT_EQ(system.warps[0], std::make_pair(12, 34));
}

TEST_F(MessageQueueTest, ClipboardTakesTextFromAnOpenClipboardOnly) {
  // Builds a movable block holding the text with its terminating zero, which CF_TEXT needs to mark
  // the end. The caller owns the block until the clipboard accepts it.
  auto textBlock = [](const char* text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::strlen(text) + 1);
    char* bytes = static_cast<char*>(GlobalLock(block));
    std::memcpy(bytes, text, std::strlen(text) + 1);
    GlobalUnlock(block);
    return block;
  };
  HGLOBAL refused = textBlock("refused");
  EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr) << "clipboard not open";
  // A refused block still belongs to the caller and must be freed here; GlobalFree returns null on
  // success. The block accepted below belongs to the clipboard and is not freed.
  EXPECT_EQ(GlobalFree(refused), nullptr);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr)) << "already open";
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_NE(SetClipboardData(CF_TEXT, textBlock(">pos\r\n0, 0, 0\r\n")), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(system.clipboard, ">pos\r\n0, 0, 0\r\n");
  // The address of a local variable did not come from GlobalAlloc, so locking it must fail.
  int stale = 0;
  EXPECT_EQ(GlobalLock(&stale), nullptr) << "foreign handles are refused";
}

TEST_F(MessageQueueTest, RecordedDisplayModeMakesTheNextPopupFullscreen) {
  system.modes = {{640, 480, 32, 60}, {1024, 768, 32, 85}, {1024, 768, 16, 60}};
  DEVMODEA mode{};
  // Mode indexes count from 0: index 1 is the second entry, at 85 Hz, and index 3 is past the end
  // of the three.
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 1, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 1024u);
  EXPECT_EQ(mode.dmDisplayFrequency, 85u);
  EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 3, &mode));

  DEVMODEA missing = mode;
  // No listed mode has 75 Hz, so this request must be refused even though size and depth match.
  missing.dmDisplayFrequency = 75;
  EXPECT_EQ(ChangeDisplaySettingsA(&missing, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  // The accepted mode takes effect through the popup created next, and the screen width then
  // follows the mode.
  makeWindow(WS_POPUP, 0, 0, 1024, 768);
  EXPECT_TRUE(system.windows.back().fullscreen);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  // A null mode restores the desktop: the existing window leaves fullscreen and the width returns
  // to 1600.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(system.windows.back().fullscreen);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
  makeWindow(WS_POPUP, 0, 0, 1024, 768);
  EXPECT_FALSE(system.windows.back().fullscreen) << "the mode was restored";
}

TEST_F(MessageQueueTest, MessageBoxesGoToStandardErrorAndTheScreen) {
  testing::internal::CaptureStderr();
  // The text goes to standard error as "caption: text" as well as to the box, and MB_ICONERROR
  // marks the box as an error.
  EXPECT_EQ(MessageBoxA(nullptr, "Could not set display mode", "Error", MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Could not set display mode\n");
  ASSERT_EQ(system.messageBoxes.size(), 1u);
  EXPECT_TRUE(system.messageBoxes[0].error);

  // With this variable set the call returns IDOK at once. The text is still written, but the count
  // of boxes stays at one.
  setenv("HD_AUTO_MESSAGE_BOX", "1", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "text", "Caption", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: text\n");
  unsetenv("HD_AUTO_MESSAGE_BOX");
  EXPECT_EQ(system.messageBoxes.size(), 1u) << "answered without a box";
}

}  // namespace
