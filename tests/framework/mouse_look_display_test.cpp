// Mouse look in a real window on a private X server: the pointer is moved
// with xdotool as a user's mouse would, and read back the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "framework/application.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "shell/shell.h"
#include "support/pump_messages.h"

using namespace std::chrono_literals;

namespace {

std::string run(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

// The pointer's screen position as X reports it.
bool pointerPosition(int& x, int& y) {
  return std::sscanf(run("xdotool getmouselocation").c_str(), "x:%d y:%d", &x, &y) == 2;
}

void moveMouse(int x, int y) { run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)); }

// The shell's own window procedure drives the application, as in the program.
TEST(MouseLookOnScreen, ClickCapturesThenAMoveTurnsAndThePointerGoesBackToTheCentre) {
  resetProgramState();
  RecordingApplication application;
  appInstance = &application;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.lpszClassName = "MouseLookTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  const int left = 200, top = 150, width = 400, height = 300;
  ASSERT_NE(CreateWindowExA(0, "MouseLookTest", "Title", WS_POPUP, left, top, width, height, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  ASSERT_NE(application.window, nullptr);
  ASSERT_EQ(windowCenterX, left + width / 2);
  ASSERT_EQ(windowCenterY, top + height / 2);

  // Whether the latest move the window procedure handled went to (x, y) in
  // the window.
  auto movedTo = [&](int x, int y) {
    return [&application, x, y] { return application.mouseX == x && application.mouseY == y; };
  };

  // Not captured yet: moving over the window turns nothing.
  moveMouse(left + 50, top + 50);
  ASSERT_TRUE(pumpMessagesUntil(movedTo(50, 50), 30s)) << "the move arrived";
  EXPECT_FALSE(mouseCaptured);
  EXPECT_EQ(application.angles.y, 0.0f);

  run("xdotool click 1");
  ASSERT_TRUE(pumpMessagesUntil([] { return mouseCaptured; }, 30s));
  EXPECT_FALSE(application.cursorVisible);
  // The capture's own warp to the centre comes back as a move there.
  ASSERT_TRUE(pumpMessagesUntil(movedTo(width / 2, height / 2), 30s));
  application.angles = {0.0f, 0.0f, 0.0f};
  recenterToggle = false;

  // 30 pixels left of and 20 above the centre.
  moveMouse(windowCenterX - 30, windowCenterY - 20);
  ASSERT_TRUE(pumpMessagesUntil([&] { return application.angles.y != 0.0f; }, 30s));
  // The move that the re-centring makes turns by nothing.
  ASSERT_TRUE(pumpMessagesUntil(movedTo(width / 2, height / 2), 30s)) << "the re-centring came back";
  EXPECT_FLOAT_EQ(application.angles.x, 20 * 0.0025f);  // inverted: up raises the pitch
  EXPECT_FLOAT_EQ(application.angles.y, 30 * 0.0025f);  // left raises the yaw
  int x = 0, y = 0;
  ASSERT_TRUE(pointerPosition(x, y));
  EXPECT_EQ(x, windowCenterX);
  EXPECT_EQ(y, windowCenterY);

  DestroyWindow(application.window);
  pumpWaitingMessages();
  appInstance = nullptr;
}

}  // namespace
