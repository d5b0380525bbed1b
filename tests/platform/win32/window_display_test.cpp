// Real windows on a private X server, driven with xdotool and read with
// xclip like a user and another program would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/native_window.h"
#include "platform/win32/windows.h"
#include "x_tools.h"

namespace {

// What the window procedure has observed since SetUp. It lives in a global because the procedure
// is a plain function with no pointer to the fixture.
struct Seen {
  std::vector<std::pair<UINT, WPARAM>> keys;
  std::string characters;
  std::vector<std::pair<int, int>> sizes;
  bool closed = false;
  bool destroyed = false;
};
Seen seen;

// Records input, sizes and the closing steps for the tests to inspect. The recorded messages
// return 0 without reaching DefWindowProcA; the rest get default handling.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ShowWindow(window, SW_SHOW);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
      seen.keys.emplace_back(message, wParam);
      return 0;
    case WM_CHAR:
      seen.characters.push_back(static_cast<char>(wParam));
      return 0;
    case WM_SIZE: {
      seen.sizes.emplace_back(LOWORD(lParam), HIWORD(lParam));
      // The caption repeats the client size, so a program outside can find the window by name,
      // such as "320x240", and can see that a resize reached this procedure.
      char caption[32];
      std::snprintf(caption, sizeof caption, "%dx%d", LOWORD(lParam), HIWORD(lParam));
      SetWindowTextA(window, caption);
      return 0;
    }
    case WM_CLOSE:
      seen.closed = true;
      // Destroying the window here sends WM_DESTROY, whose handler posts the quit message. That
      // chain is what ends a message loop.
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      seen.destroyed = true;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record is global and would otherwise carry over from the previous test.
    seen = Seen();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = "Demo";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window = CreateWindowExA(0, "Demo", "Title", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0, 0, 320,
                             240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << win32LastErrorText();
    // The search below goes by caption, and the caption becomes "320x240" only after WM_SIZE has
    // been handled, so messages must run first.
    pumpFor(300);
    xid = findWindowId("320x240");
    // On failure the whole window tree is printed, showing which names the server did have.
    ASSERT_FALSE(xid.empty()) << runCommand("xwininfo -root -tree");
  }

  void TearDown() override {
    // A test may already have closed the window itself.
    if (IsWindow(window)) DestroyWindow(window);
    // Takes the remaining messages, including the WM_QUIT posted on destruction, so that the next
    // test does not receive them. The class is unregistered only after its window is gone.
    pumpFor(50);
    UnregisterClassA("Demo", nullptr);
  }

  // Pumps messages for about the given time; true when WM_QUIT arrived.
  bool pumpFor(int milliseconds) {
    DWORD start = GetTickCount();
    bool quit = false;
    MSG msg{};
    // The unsigned difference stays right when the tick count wraps past zero between the two
    // readings.
    while (GetTickCount() - start < static_cast<DWORD>(milliseconds)) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Only noted, not acted on: pumping goes on for the full time, so messages behind the quit
        // are drained too.
        if (msg.message == WM_QUIT) quit = true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      Sleep(5);
    }
    return quit;
  }

  // Runs an X command while the window keeps answering its messages.
  std::string runPumping(const std::string& command, int settleMilliseconds = 300) {
    std::string output;
    std::atomic<bool> done{false};
    // The command may wait for this window to answer, as xclip does when it asks the clipboard's
    // owner for the text. Running it on the window's own thread would leave both waiting, so a
    // worker runs it while this thread pumps.
    std::thread worker([&] {
      output = runCommand(command);
      done = true;
    });
    while (!done) pumpFor(10);
    // The output is written by the worker before done is set, and joining makes it ready to read
    // here.
    worker.join();
    // Events caused by the command can arrive after it has exited; this gives them time to be
    // handled.
    pumpFor(settleMilliseconds);
    return output;
  }

  HWND window = nullptr;
  std::string xid;
};

TEST_F(RealWindowTest, OpensWithTheClientSizeAndResizesWithCaption) {
  ASSERT_NE(win32NativeWindow(window), nullptr);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  ASSERT_FALSE(seen.sizes.empty());
  // The first size comes from opening the window, the last one, checked below, from the resize.
  EXPECT_EQ(seen.sizes.front(), std::make_pair(320, 240));
  EXPECT_NE(runCommand("xwininfo -id " + xid).find("Width: 320"), std::string::npos);

  runPumping("xdotool windowsize " + xid + " 400 300");
  ASSERT_FALSE(seen.sizes.empty());
  EXPECT_EQ(seen.sizes.back(), std::make_pair(400, 300));
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 400);
  // The quotes limit the match to the window's name; the geometry in the same listing is not
  // quoted.
  EXPECT_NE(runCommand("xwininfo -root -tree").find("\"400x300\""), std::string::npos);
}

TEST_F(RealWindowTest, TypedKeysArriveAsVirtualKeysAndCharacters) {
  runPumping("xdotool windowfocus --sync " + xid + " && xdotool type --delay 30 'Hi 7' && "
             "xdotool key --delay 30 Tab F1 Up ctrl+c alt+Return");
  // Tab and Ctrl+C arrive as characters 9 and 3. F1, Up and Alt+Return add none to this record.
  EXPECT_EQ(seen.characters, std::string("Hi 7\t\x03"));
  // Drops the releases, so the comparison covers the presses in order and does not depend on when
  // modifiers are let go.
  auto downs = [&] {
    std::vector<std::pair<UINT, WPARAM>> result;
    for (auto& key : seen.keys) {
      if (key.first != WM_KEYUP) result.push_back(key);
    }
    return result;
  }();
  // Key messages carry virtual keys, so a typed "i" is 'I' and the capital H is preceded by its
  // own Shift press. Holding Alt turns presses into WM_SYSKEYDOWN, while Ctrl leaves them as
  // WM_KEYDOWN.
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'H'},       {WM_KEYDOWN, 'I'},
      {WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, '7'},       {WM_KEYDOWN, VK_TAB},
      {WM_KEYDOWN, VK_F1},    {WM_KEYDOWN, VK_UP},     {WM_KEYDOWN, VK_CONTROL},
      {WM_KEYDOWN, 'C'},      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_RETURN}};
  EXPECT_EQ(downs, expected);
}

TEST_F(RealWindowTest, ClipboardTextIsReadableByOtherPrograms) {
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  const char text[] = ">pos\r\n800, -310, -800\r\n";
  // sizeof counts the terminating zero, which CF_TEXT needs to mark the end of the text.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof text);
  std::memcpy(GlobalLock(block), text, sizeof text);
  GlobalUnlock(block);
  // After success the clipboard owns the block, so it is not freed here.
  ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
  CloseClipboard();
  // The window must keep pumping to serve the request. Nothing is expected afterwards, hence no
  // settling time.
  EXPECT_EQ(runPumping("xclip -o -selection clipboard", 0), text);
}

TEST_F(RealWindowTest, CloseBoxEndsTheLoopThroughCloseAndDestroy) {
  ASSERT_TRUE(sendDeleteWindow(xid));
  bool quit = false;
  // The request travels through the X server, so the loop polls for up to ten seconds and stops as
  // soon as the quit message arrives.
  DWORD start = GetTickCount();
  while (!quit && GetTickCount() - start < 10000) quit = pumpFor(20);
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.destroyed);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(IsWindow(window));
}

// Whether the process drawing the box (a child SDL forks from the main
// thread) exists yet. Asked without allocating: in the sanitizer build a
// fork while another thread holds the allocator's lock leaves the child
// stuck in its first malloc, and the box never appears.
bool boxProcessStarted() {
  char path[64];
  // The main thread's id equals the process id, so this file lists the children forked from the
  // main thread, even when another thread asks.
  std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(getpid()));
  int fd = open(path, O_RDONLY);
  if (fd < 0) return true;  // the kernel does not say: go on
  char buffer[32];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  // Any byte read means at least one child is listed; the ids themselves are not needed, so a
  // short buffer will do.
  return n > 0;
}

TEST(RealDisplayTest, MessageBoxShowsOnTheServerUntilAnswered) {
  unsetenv("HD_AUTO_MESSAGE_BOX");
  std::atomic<bool> answered{false};
  std::atomic<bool> boxSeen{false};
  // The box runs in a child process whose window is named after the caption;
  // on a fresh server its fonts can take a while to load.
  std::thread user([&] {
    // Both loops measure from this one start, so together they give up after 120 seconds.
    DWORD start = GetTickCount();
    while (!answered && !boxProcessStarted() && GetTickCount() - start < 120000) Sleep(20);
    while (!answered && GetTickCount() - start < 120000) {
      std::string id = findWindowId("Box caption");
      if (!id.empty()) {
        boxSeen = true;
        // Repeated on each round until the call returns, because a key sent before the box is
        // ready could be lost.
        runCommand("xdotool windowfocus --sync " + id + " key Return");
      }
      Sleep(100);
    }
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Box text", "Box caption", MB_ICONERROR), IDOK);
  // Ends the helper's loop if it is still searching. The join has to come before the captured
  // locals go out of scope.
  answered = true;
  user.join();
  EXPECT_TRUE(boxSeen) << "the box was on the screen";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Box caption: Box text\n");
}

// Takes the first listed mode, switches to it and then opens a popup of a different requested
// size, to see that the window fills the mode.
TEST(RealDisplayTest, ModesAreListedWithWindowsDepthsAndAPopupGoesFullscreen) {
  DEVMODEA desktop{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  EXPECT_EQ(desktop.dmPelsWidth, 1600u);  // the private server's screen
  EXPECT_EQ(desktop.dmPelsHeight, 1200u);
  EXPECT_EQ(desktop.dmBitsPerPel, 32u) << "24-bit colour in 32-bit pixels reads as 32";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);

  DEVMODEA mode{};
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &mode));
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "Popup";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND popup = CreateWindowExA(0, "Popup", "Title", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr) << win32LastErrorText();
  MSG msg;
  // At least 200 ms of pumping in all, to let the fullscreen change reach the window before its
  // size is read.
  for (int i = 0; i < 40; ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
  RECT client;
  GetClientRect(popup, &client);
  // The popup asked for 640 by 480, yet its client area has to follow the chosen mode.
  EXPECT_EQ(client.right, static_cast<LONG>(mode.dmPelsWidth));
  EXPECT_EQ(client.bottom, static_cast<LONG>(mode.dmPelsHeight));
  // A null mode returns to the desktop's own settings, so later tests do not run in the changed
  // mode.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  DestroyWindow(popup);
  UnregisterClassA("Popup", nullptr);
}

}  // namespace
