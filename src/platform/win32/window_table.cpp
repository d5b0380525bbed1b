/*
 * Holds the single shared state and finds windows in it by handle or by native identity, with a
 * linear search. Messages sent from here run the window's procedure directly, without the queue. A
 * record pointer is good only until a procedure runs, so look the window up again afterwards.
 */
#include "platform/win32/window_table.h"

namespace win32 {

Win32State& win32State() {
  static Win32State state;
  return state;
}

WindowRecord* findWindow(HWND window) {
  if (!window) return nullptr;
  for (WindowRecord& record : win32State().windows) {
    if (record.handle == window) return &record;
  }
  return nullptr;
}

WindowRecord* findWindowByNative(NativeWindowId native) {
  if (native == 0) return nullptr;
  for (WindowRecord& record : win32State().windows) {
    if (record.native == native) return &record;
  }
  return nullptr;
}

LRESULT sendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = findWindow(window);
  if (!record || !record->procedure) return 0;
  // The procedure may create or destroy windows, which moves records: call
  // through a copy of the pointer, never through the record.
  WNDPROC procedure = record->procedure;
  return procedure(window, message, wParam, lParam);
}

void sendWindowPosChanged(HWND window, UINT flags) {
  WindowRecord* record = findWindow(window);
  if (!record) return;
  WINDOWPOS position{};
  position.hwnd = window;
  // The frame's corner: client x 108 with an 8 pixel left frame gives 100. The size stays the
  // client area's.
  position.x = record->x - record->frameLeft;
  position.y = record->y - record->frameTop;
  position.cx = record->width;
  position.cy = record->height;
  position.flags = flags;
  // position lives on this stack, so the pointer holds only while the procedure runs.
  sendToWindow(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void setError(DWORD error, const std::string& text) {
  win32State().lastError = error;
  win32State().lastErrorText = text;
}

}  // namespace win32

DWORD GetLastError() { return win32::win32State().lastError; }
void SetLastError(DWORD error) { win32::win32State().lastError = error; }
const char* win32LastErrorText() { return win32::win32State().lastErrorText.c_str(); }
