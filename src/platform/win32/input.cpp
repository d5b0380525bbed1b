// Asynchronous key state and the cursor.
#include "platform/win32/win32_input.h"
#include "platform/win32/window_table.h"

namespace {

// The left and right modifier codes read the one state kept for both.
SHORT keyStateIn(const bool (&down)[256], int virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      virtualKey = VK_SHIFT;
      break;
    case VK_LCONTROL:
    case VK_RCONTROL:
      virtualKey = VK_CONTROL;
      break;
    case VK_LMENU:
    case VK_RMENU:
      virtualKey = VK_MENU;
      break;
    default:
      break;
  }
  // Rejects codes that would index outside the 256 entries; they read as up.
  if (virtualKey <= 0 || virtualKey >= 256) return 0;
  // Only the top bit is set, making the SHORT negative; the toggle bit is never reported.
  return down[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace

// Runs as far ahead as the native events already translated, even if their messages are still
// queued.
SHORT GetAsyncKeyState(int virtualKey) { return keyStateIn(win32::win32State().keyDown, virtualKey); }

// Changes only when PeekMessageA removes a key message, so a queued key press still reads as up.
SHORT GetKeyState(int virtualKey) { return keyStateIn(win32::win32State().keyDownAtMessage, virtualKey); }

int ShowCursor(BOOL show) {
  int& counter = win32::win32State().cursorCounter;
  bool wasVisible = counter >= 0;
  counter += show ? 1 : -1;
  bool visible = counter >= 0;
  // Only crossing between 0 and -1 reaches the window system: after two hides from 0 (-2), the
  // first show changes nothing, the second shows it.
  if (visible != wasVisible) win32::windowSystem().showCursor(visible);
  return counter;
}

BOOL SetCursorPos(int x, int y) {
  auto& warps = win32::win32State().pendingWarps;
  // Noted before the warp so that isEchoOfAnEarlierWarp can match its echo.
  warps.push_back(POINT{x, y});
  if (warps.size() > win32::kRememberedWarps) warps.erase(warps.begin());
  win32::windowSystem().warpMouse(x, y);
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  int x = 0, y = 0;
  // Asks the window system afresh instead of using lastMouse, which follows translated events.
  if (!win32::windowSystem().mousePosition(x, y)) {
    *point = POINT{0, 0};
    return FALSE;
  }
  *point = POINT{x, y};
  return TRUE;
}
