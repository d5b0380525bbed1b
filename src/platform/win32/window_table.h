// The stand-in's own record of windows, classes and input state, shared by
// the window, message, input and display calls. Single-threaded, like the
// program: every call comes from the thread that created the windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32_display_settings.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_system.h"

namespace win32 {

struct WindowRecord {
  HWND handle = nullptr;
  NativeWindowId native = 0;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0;  // client area, screen coordinates
  int y = 0;
  // The window manager's frame left of and above the client area. The
  // window's position is the frame's, as native windows are placed by it,
  // so a recorded position opens the next window in the same place; its
  // size is the client area's.
  int frameLeft = 0;
  int frameTop = 0;
  int width = 0;
  int height = 0;
  bool visible = false;
  bool minimised = false;  // by the system: iconified or unmapped
  bool fullscreen = false;
  bool destroying = false;
  std::string title;
};

struct ClassRecord {
  std::string name;
  WNDCLASSA info{};
};

constexpr std::size_t kRememberedWarps = 8;

struct Win32State {
  std::vector<ClassRecord> classes;
  std::vector<WindowRecord> windows;
  std::uintptr_t nextWindowHandle = 0x10;
  std::vector<MSG> queue;
  bool quitPending = false;
  int quitCode = 0;
  bool keyDown[256] = {};           // as the native events last said (GetAsyncKeyState)
  bool keyDownAtMessage[256] = {};  // as of the key message last taken (GetKeyState, TranslateMessage)
  int cursorCounter = 0;
  POINT lastMouse{0, 0};  // screen position from the latest mouse event
  // Where the latest SetCursorPos calls put the pointer (at most
  // kRememberedWarps), oldest first, until their moves come back.
  std::vector<POINT> pendingWarps;
  bool haveFullscreenMode = false;
  DEVMODEA fullscreenMode{};
  DWORD lastError = 0;
  std::string lastErrorText;
};

Win32State& win32State();

WindowRecord* findWindow(HWND window);
WindowRecord* findWindowByNative(NativeWindowId native);
// Calls the window's procedure now (a sent message); 0 for a dead window.
LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_WINDOWPOSCHANGED describing the window's current rectangle.
void sendWindowPosChanged(HWND window, UINT flags);
// Reads waiting native events into sent and queued messages.
// Turns waiting native events into messages; false when there were none.
bool pumpNativeEvents();

void setError(DWORD error, const std::string& text = std::string());

}  // namespace win32
