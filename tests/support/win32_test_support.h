// The Win32 stand-in as the framework's tests use it: a scripted native
// window service (no display needed) that records cursor changes, warps and
// clipboard text, and helpers that read what the framework asked of Win32.
#pragma once

#include "platform/win32/scripted_window_system.h"
#include "platform/win32/windows.h"

// Installs the scripted service for the life of the object.
struct ScriptedNativeSystem {
  ScriptedNativeSystem() { win32::setWindowSystem(&system); }
  ~ScriptedNativeSystem() { win32::setWindowSystem(nullptr); }
  ScriptedNativeSystem(const ScriptedNativeSystem&) = delete;
  ScriptedNativeSystem& operator=(const ScriptedNativeSystem&) = delete;

  win32::ScriptedWindowSystem system;
};

// Removes the posted WM_CLOSE messages and says how many there were.
inline int takeCloseRequests() {
  int count = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) count++;
  return count;
}

// The system's cursor display counter, left as it was.
inline int currentCursorCounter() {
  int counter = ShowCursor(TRUE) - 1;
  ShowCursor(FALSE);
  return counter;
}

// A window of the scripted service, so that native input has somewhere to
// go; destroy it with DestroyWindow.
inline HWND createTestWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "FrameworkTest";
    registered = RegisterClassA(&windowClass) != 0;
  }
  return CreateWindowExA(0, "FrameworkTest", "Title", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                         nullptr);
}

// Presses or releases a key as the user would, so GetAsyncKeyState sees it;
// the messages it makes are dropped.
inline void holdKey(ScriptedNativeSystem& native, int virtualKey, bool down) {
  native.system.batches.push_back({win32::ScriptedWindowSystem::key(virtualKey, down)});
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
  }
}
