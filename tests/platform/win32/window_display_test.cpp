// Real windows on a private X server, driven with xdotool and read with
// xclip like a user and another program would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/native_window.h"
#include "platform/win32/windows.h"
#include "support/pump_messages.h"
#include "support/wait_until.h"
#include "support/x_tools.h"

using namespace std::chrono_literals;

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
    seen = Seen();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = "Demo";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window = CreateWindowExA(0, "Demo", "Title", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 0, 0, 320, 240, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << win32LastErrorText();
    pumpMessagesUntil([&] { return !(xid = findWindowId("320x240")).empty(); }, 60s, nullptr, 50ms);
    ASSERT_FALSE(xid.empty()) << runCommand("xwininfo -root -tree");
  }

  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    pumpWaitingMessages();
    UnregisterClassA("Demo", nullptr);
  }

  // Runs an X command while the window keeps answering its messages, then
  // pumps until what it caused has arrived (arrived() holds; false when it
  // did not within the deadline).
  bool runPumping(
      const std::string& command, std::string* output = nullptr,
      const std::function<bool()>& arrived = [] { return true; }) {
    std::string said;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      said = runCommand(command);
      done = true;
    });
    pumpMessagesUntil([&] { return done.load(); }, 120s);
    worker.join();
    if (output != nullptr) *output = said;
    return pumpMessagesUntil(arrived, 30s);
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
  EXPECT_EQ(seen.sizes.front(), std::make_pair(320, 240));
  EXPECT_NE(runCommand("xwininfo -id " + xid).find("Width: 320"), std::string::npos);

  EXPECT_TRUE(runPumping("xdotool windowsize " + xid + " 400 300", nullptr,
                         [] { return !seen.sizes.empty() && seen.sizes.back() == std::make_pair(400, 300); }));
  ASSERT_FALSE(seen.sizes.empty());
  EXPECT_EQ(seen.sizes.back(), std::make_pair(400, 300));
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 400);
  EXPECT_NE(runCommand("xwininfo -root -tree").find("\"400x300\""), std::string::npos);
}

TEST_F(RealWindowTest, TypedKeysArriveAsVirtualKeysAndCharacters) {
  auto downs = [&] {
    std::vector<std::pair<UINT, WPARAM>> result;
    for (auto& key : seen.keys) {
      if (key.first != WM_KEYUP) result.push_back(key);
    }
    return result;
  };
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT},   {WM_KEYDOWN, 'H'},    {WM_KEYDOWN, 'I'},        {WM_KEYDOWN, VK_SPACE},
      {WM_KEYDOWN, '7'},        {WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_F1},      {WM_KEYDOWN, VK_UP},
      {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'},    {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, VK_RETURN}};
  runPumping("xdotool windowfocus --sync " + xid +
                 " && xdotool type --delay 30 'Hi 7' && "
                 "xdotool key --delay 30 Tab F1 Up ctrl+c alt+Return",
             nullptr, [&] { return downs().size() >= expected.size(); });
  EXPECT_EQ(seen.characters, std::string("Hi 7\t\x03"));
  EXPECT_EQ(downs(), expected);
}

TEST_F(RealWindowTest, ClipboardTextIsReadableByOtherPrograms) {
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  const char text[] = ">pos\r\n800, -310, -800\r\n";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof text);
  std::memcpy(GlobalLock(block), text, sizeof text);
  GlobalUnlock(block);
  ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
  CloseClipboard();
  std::string pasted;
  runPumping("xclip -o -selection clipboard", &pasted);
  EXPECT_EQ(pasted, text);
}

TEST_F(RealWindowTest, CloseBoxEndsTheLoopThroughCloseAndDestroy) {
  ASSERT_TRUE(sendDeleteWindow(xid));
  bool quit = false;
  pumpMessagesUntil([&] { return quit; }, 30s, &quit);
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.destroyed);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(IsWindow(window));
}

// The first child process of a thread of this process, 0 while it has none
// (-1 when the kernel does not say). Read without allocating, so that a
// thread that waits with it holds no lock another process could inherit.
pid_t firstChild(pid_t thread) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(thread));
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  char buffer[32];
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  pid_t child = 0;
  for (ssize_t i = 0; i < n && buffer[i] >= '0' && buffer[i] <= '9'; ++i) child = child * 10 + (buffer[i] - '0');
  return child;
}

// What a user sees of a message box and does about it, from a thread of its
// own while the test's thread waits in MessageBoxA: the program that draws
// it, the window's X properties, and Return pressed on it until the box
// returns. Until the box's process exists the thread only polls without
// allocating: it is quiet whenever the box could be started.
class BoxUser {
 public:
  explicit BoxUser(const std::string& caption)
      : asker_(static_cast<pid_t>(syscall(SYS_gettid))), caption_(caption) {
    thread_ = std::thread([this] { run(); });
    waitUntil([&] { return listening_.load(); }, 60s);
  }
  ~BoxUser() { answered(); }

  // MessageBoxA returned.
  void answered() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::string program;     // the executable of the box's process
  std::string properties;  // xprop of its window; empty when none was seen

 private:
  void run() {
    DWORD start = GetTickCount();
    listening_ = true;
    pid_t box = 0;
    while (!done_ && (box = firstChild(asker_)) == 0 && GetTickCount() - start < 120000) Sleep(20);
    // On a fresh server the box's fonts can take a while to load.
    while (!done_ && GetTickCount() - start < 120000) {
      std::string id = findWindowId(caption_);
      if (!id.empty()) {
        // Read once the window is up, as a process being started can
        // still show the caller's program until its exec.
        if (properties.empty()) {
          std::error_code error;
          program = std::filesystem::read_symlink("/proc/" + std::to_string(box) + "/exe", error).filename();
          properties = runCommand("xprop -id " + id);
        }
        runCommand("xdotool windowfocus --sync " + id + " key Return");
      }
      Sleep(100);
    }
  }

  pid_t asker_;
  std::string caption_;
  std::atomic<bool> listening_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST(RealDisplayTest, MessageBoxShowsOnTheServerUntilAnswered) {
  unsetenv("HD_AUTO_MESSAGE_BOX");
  BoxUser user("Box caption");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Box text", "Box caption", MB_ICONERROR), IDOK);
  user.answered();
  EXPECT_NE(user.properties, "") << "the box was on the screen";
  EXPECT_EQ(user.program, "message_box") << "the box is a program of its own, not a copy of the caller";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Box caption: Box text\n");
}

TEST_F(RealWindowTest, AMessageBoxBelongsToItsOwnerWindow) {
  unsetenv("HD_AUTO_MESSAGE_BOX");
  BoxUser user("Owned caption");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(window, "Owned text", "Owned caption", MB_OK | MB_ICONINFORMATION), IDOK);
  user.answered();
  EXPECT_NE(user.properties.find("WM_TRANSIENT_FOR(WINDOW): window id # " + xid + "\n"), std::string::npos)
      << user.properties;
  EXPECT_NE(user.properties.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Owned caption: Owned text\n");
}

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
  HWND popup = CreateWindowExA(0, "Popup", "Title", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(popup, nullptr) << win32LastErrorText();
  RECT client{};
  pumpMessagesUntil(
      [&] {
        GetClientRect(popup, &client);
        return client.right == static_cast<LONG>(mode.dmPelsWidth) &&
               client.bottom == static_cast<LONG>(mode.dmPelsHeight);
      },
      30s);
  EXPECT_EQ(client.right, static_cast<LONG>(mode.dmPelsWidth));
  EXPECT_EQ(client.bottom, static_cast<LONG>(mode.dmPelsHeight));
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  DestroyWindow(popup);
  UnregisterClassA("Popup", nullptr);
}

}  // namespace
