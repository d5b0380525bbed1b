// A fixture that installs a scripted window service and records every
// message that reaches a test window procedure.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/scripted_window_system.h"
#include "platform/win32/windows.h"

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  WINDOWPOS position;  // for WM_WINDOWPOSCHANGED
};

class ScriptedWindowTest : public ::testing::Test {
 protected:
  // Static because the window procedure has no fixture object to reach. The list therefore
  // outlives each test, and SetUp() has to empty it.
  static std::vector<RecordedMessage>& received() {
    static std::vector<RecordedMessage> messages;
    return messages;
  }

  static LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordedMessage record{window, message, wParam, lParam, {}};
    if (message == WM_WINDOWPOSCHANGED) {
      // Copied now because lParam points at the sender's structure, which need not outlive the
      // message.
      record.position = *reinterpret_cast<const WINDOWPOS*>(lParam);
    }
    // Recorded before the default handling, so messages that it sends in turn are listed after the
    // one that caused them.
    received().push_back(record);
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void SetUp() override {
    win32::setWindowSystem(&system);
    received().clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = "ScriptedTest";
    RegisterClassA(&windowClass);
  }

  // Order matters: windows go first, newest to oldest, then the messages they left are drained,
  // then the class they used is unregistered. The window system is detached last, since it is a
  // member of this fixture and the global pointer must not outlive it.
  void TearDown() override {
    while (!windows.empty()) {
      DestroyWindow(windows.back());
      windows.pop_back();
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA("ScriptedTest", nullptr);
    win32::setWindowSystem(nullptr);
  }

  HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 20, int width = 300, int height = 200) {
    HWND window = CreateWindowExA(0, "ScriptedTest", "Title", style, x, y, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
    // Only windows that were created are kept for TearDown(); a failed creation still returns null
    // to the test.
    if (window) windows.push_back(window);
    return window;
  }

  // Takes and dispatches every waiting message; returns the ones taken.
  std::vector<MSG> pump() {
    std::vector<MSG> taken;
    MSG msg;
    // Runs until the queue is empty, so messages posted while dispatching are taken and returned
    // too.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      taken.push_back(msg);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return taken;
  }

  std::vector<UINT> receivedMessages() const {
    std::vector<UINT> codes;
    for (const RecordedMessage& record : received()) codes.push_back(record.message);
    return codes;
  }

  win32::ScriptedWindowSystem system;
  std::vector<HWND> windows;
};
