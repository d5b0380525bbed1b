// The shell with the real Direct3D 9 device on a real display: frames reach
// the screen in the first window and again in the fullscreen window that
// Alt+Enter makes, and the close box ends the program.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "framework/globals.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "platform/win32/windows.h"
#include "support/x_tools.h"
#include "render/d3d9_application.h"
#include "shell/shell.h"

using namespace std::chrono_literals;

namespace {

// Keeps the real device handling but replaces the scene with a plain red clear and leaves out the
// overlay, so a red pixel on the screen proves that a frame arrived.
class PresentingApplication : public D3D9Application {
 public:
  std::function<void()> onFrame;
  int devices = 0;

  bool createDevice() override {
    bool created = D3D9Application::createDevice();
    // Only successful creations count, so a value of 2 means the device for the fullscreen window
    // exists.
    devices += created ? 1 : 0;
    return created;
  }
  bool renderFrame() override {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
    return true;
  }
  void drawOverlay() override {}
  bool presentFrame() override {
    // The hook runs after presenting, on the shell's own thread.
    bool presented = D3D9Application::presentFrame();
    if (onFrame) onFrame();
    return presented;
  }
};

// The colour the screen shows at a point, as "#RRGGBB".
std::string screenColour(int x, int y) {
  std::string text = runCommand("import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                                " -depth 8 txt:-");
  // "# ImageMagick pixel enumeration: ..." then "0,0: (255,0,0)  #FF0000  red".
  std::size_t hash = text.find('#', text.find('\n'));
  return hash == std::string::npos ? text : text.substr(hash, 7);
}

TEST(ShellWithDeviceTest, FramesShowInTheWindowAndAgainAfterTheFullscreenSwitch) {
  TempFolder config;
  ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path());
  auto* app = new PresentingApplication;
  appInstance = app;

  std::thread user;
  std::string windowedColour, fullscreenColour;
  bool closed = false;
  int step = 0;
  DWORD start = GetTickCount();
  bool timedOut = false;
  std::atomic<int> frames{0};
  // Frames presented from now on, counted by the frame loop.
  auto presentFrames = [&](int count) {
    int now = frames;
    return waitUntil([&] { return frames >= now + count; }, 60s);
  };
  app->onFrame = [&] {
    ++frames;
    Sleep(2);  // a frame loop that never waits would starve the X server
    if (app->devices == 1 && step == 0) {
      step = 1;
      user = std::thread([&] {
        std::string id = waitForWindow("800x600");
        if (id.empty()) return;
        if (!presentFrames(3)) return;
        windowedColour = screenColour(400, 300);
        runCommand("xdotool windowfocus --sync " + id + " key alt+Return");
      });
    } else if (app->devices == 2 && step == 1) {
      step = 2;
      user.join();
      user = std::thread([&] {
        std::string id = waitForWindow("1600x1200");
        if (id.empty()) return;
        if (!presentFrames(3)) return;
        fullscreenColour = screenColour(800, 600);
        closed = sendDeleteWindow(id);
      });
    }
    if (!timedOut && GetTickCount() - start > 60000) {
      timedOut = true;
      PostQuitMessage(0);
    }
  };

  EXPECT_EQ(runProgram(), 0);
  if (user.joinable()) user.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(windowedColour, "#FF0000");
  EXPECT_EQ(fullscreenColour, "#FF0000");
  EXPECT_TRUE(closed);
  EXPECT_TRUE(fullscreen);
}

}  // namespace
