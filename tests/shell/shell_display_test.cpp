// The shell on a real display: real windows, keys typed with xdotool and
// the close box, through the whole program.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/globals.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "platform/win32/windows.h"
#include "support/x_tools.h"
#include "lifecycle_recording_application.h"
#include "shell/shell.h"

namespace {

// runProgram keeps the test's thread busy, so a second thread plays the user while the frame
// callback moves the script on. Each new device marks a new window: the first gets Alt+Enter, the
// second the close request.
TEST(ShellOnDisplayTest, AltEnterSwitchesToFullscreenAndTheCloseBoxEndsTheProgram) {
  TempFolder config;
  ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path());
  ApplicationRecord record;
  // Not deleted here: the shell deletes it, which the single "destructor" entry confirms below.
  auto* app = new LifecycleRecordingApplication(record);
  appInstance = app;

  std::thread user;
  std::atomic<bool> typed{false};
  std::atomic<bool> closed{false};
  int step = 0;
  DWORD start = GetTickCount();
  bool timedOut = false;
  app->onFrame = [&](LifecycleRecordingApplication&, int) {
    Sleep(2);  // a frame loop that never waits would starve the X server
    if (record.devicesCreated == 1 && step == 0) {
      step = 1;
      // Waiting for the window has to happen off the frame loop, which must go on running for the
      // window to appear and answer.
      user = std::thread([&] {
        std::string id = waitForWindow("800x600");
        if (id.empty()) return;
        runCommand("xdotool windowfocus --sync " + id + " key alt+Return");
        typed = true;
      });
    } else if (record.devicesCreated == 2 && step == 1) {
      step = 2;
      // The first thread must be joined before the variable is reused, since assigning to a thread
      // that is still joinable ends the process.
      user.join();
      user = std::thread([&] {
        std::string id = waitForWindow("[0-9]+x[0-9]+");
        closed = !id.empty() && sendDeleteWindow(id);
      });
    }
    // Ends a stuck run after 60 seconds. The unsigned subtraction stays right even if the tick
    // counter wraps in between.
    if (!timedOut && GetTickCount() - start > 60000) {
      timedOut = true;
      PostQuitMessage(0);
    }
  };

  EXPECT_EQ(runProgram(), 0);
  // The thread writes to locals of this test, so it has to finish before they are read or go away.
  if (user.joinable()) user.join();
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(record.devicesCreated, 2);
  EXPECT_EQ(record.count("destroyDevice"), 2);
  EXPECT_EQ(record.count("destructor"), 1);
  EXPECT_TRUE(fullscreen);
  ASSERT_FALSE(record.resizes.empty());
  EXPECT_EQ(record.resizes.front(), std::make_pair(800, 600));
  EXPECT_EQ(record.resizes.back(), std::make_pair(1600, 1200)) << "the screen's only mode";
  EXPECT_NE(readWholeFile(config.path() + "/horizon-demo/registry.reg").find("\"Fullscreen\"=dword:00000001"),
            std::string::npos);
}

}  // namespace
