// The message queue: native events to messages, posting, dispatch and the
// default window procedure.
#include <algorithm>

#include "platform/win32/win32_input.h"
#include "platform/win32/win32_timing.h"
#include "platform/win32/window_table.h"

using win32::NativeEvent;
using win32::win32State;
using win32::WindowRecord;

namespace {

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  // Where the pointer was when the message was made, without asking the
  // display for every message.
  msg.pt = win32State().lastMouse;
  return msg;
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  win32State().queue.push_back(makeMessage(window, message, wParam, lParam));
}

// Key message lParam: repeat count 1, extended bit 24, context (Alt) bit 29,
// previous state bit 30, transition bit 31.
LPARAM keyParam(const NativeEvent& event, bool down, bool context) {
  DWORD bits = 1;
  if (event.extended) bits |= 1u << 24;
  if (context) bits |= 1u << 29;
  if (!down || event.repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  return static_cast<LPARAM>(bits);
}

WPARAM mouseFlags(const NativeEvent& event) {
  WPARAM flags = 0;
  if (event.heldButtons & 1u) flags |= MK_LBUTTON;
  if (event.heldButtons & 2u) flags |= MK_RBUTTON;
  if (event.heldButtons & 4u) flags |= MK_MBUTTON;
  if (event.shift) flags |= MK_SHIFT;
  if (event.ctrl) flags |= MK_CONTROL;
  return flags;
}

// A warp of the pointer comes back from the system as a move to where it
// went. The echo of the latest warp is an ordinary move to where the
// program put the pointer; the echo of an earlier one, arriving after the
// program warped elsewhere (its window moved), would read as motion the
// user never made, so it is dropped. Each echo forgets the warps up to it.
bool isEchoOfAnEarlierWarp(POINT at) {
  auto& warps = win32State().pendingWarps;
  for (std::size_t i = 0; i < warps.size(); ++i) {
    if (warps[i].x != at.x || warps[i].y != at.y) continue;
    bool earlier = warps.back().x != at.x || warps.back().y != at.y;
    warps.erase(warps.begin(), warps.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return earlier;
  }
  return false;
}

void setKeyDown(int virtualKey, bool down) {
  if (virtualKey > 0 && virtualKey < 256) win32State().keyDown[virtualKey] = down;
}

void translateKey(const NativeEvent& event, HWND window) {
  bool down = event.kind == NativeEvent::Kind::KeyDown;
  setKeyDown(event.virtualKey, down);
  // Alt turns keys into system keys (Ctrl+Alt is AltGr and is not); F10 and
  // Alt itself always are.
  bool altOnly = event.alt && !event.ctrl;
  bool system = altOnly || (!event.ctrl && (event.virtualKey == VK_F10 || event.virtualKey == VK_MENU));
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  post(window, message, static_cast<WPARAM>(event.virtualKey), keyParam(event, down, altOnly));
}

bool isKeyboardEvent(NativeEvent::Kind kind) {
  return kind == NativeEvent::Kind::KeyDown || kind == NativeEvent::Kind::KeyUp ||
         kind == NativeEvent::Kind::Character;
}

// The window that keys go to when the window system names none: the newest
// one still alive (the program has one at a time).
WindowRecord* keyboardWindow() {
  auto& windows = win32State().windows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!it->destroying) return &*it;
  }
  return nullptr;
}

void translate(const NativeEvent& event) {
  win32::Win32State& state = win32State();
  if (event.kind == NativeEvent::Kind::QuitRequested) {
    for (const WindowRecord& record : state.windows) post(record.handle, WM_CLOSE, 0, 0);
    return;
  }
  WindowRecord* record = win32::findWindowByNative(event.window);
  // Keys typed before the window system has given a new window the keyboard
  // focus (a fraction of a second after it shows) come without a window;
  // they are the user's all the same.
  if (event.window == 0 && isKeyboardEvent(event.kind)) record = keyboardWindow();
  if (!record || record->destroying) return;
  HWND window = record->handle;
  if (event.kind == NativeEvent::Kind::MouseMove || event.kind == NativeEvent::Kind::ButtonDown ||
      event.kind == NativeEvent::Kind::ButtonUp) {
    state.lastMouse = POINT{record->x + event.x, record->y + event.y};
  }
  switch (event.kind) {
    case NativeEvent::Kind::KeyDown:
    case NativeEvent::Kind::KeyUp:
      translateKey(event, window);
      return;
    case NativeEvent::Kind::Character: {
      bool altOnly = event.alt && !event.ctrl;
      LPARAM lParam = 1 | (altOnly ? (1 << 29) : 0);
      post(window, altOnly ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(event.character & 0xFF), lParam);
      return;
    }
    case NativeEvent::Kind::MouseMove:
      if (isEchoOfAnEarlierWarp(state.lastMouse)) return;
      post(window, WM_MOUSEMOVE, mouseFlags(event), MAKELPARAM(event.x, event.y));
      return;
    case NativeEvent::Kind::ButtonDown:
    case NativeEvent::Kind::ButtonUp: {
      bool down = event.kind == NativeEvent::Kind::ButtonDown;
      static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
      static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
      static const int kKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
      int button = std::clamp(event.button, 0, 2);
      setKeyDown(kKeys[button], down);
      post(window, down ? kDown[button] : kUp[button], mouseFlags(event), MAKELPARAM(event.x, event.y));
      return;
    }
    case NativeEvent::Kind::Moved:
      win32::windowSystem().frameOffset(record->native, record->frameLeft, record->frameTop);
      if (record->x == event.x && record->y == event.y) return;
      record->x = event.x;
      record->y = event.y;
      win32::sendWindowPosChanged(window, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case NativeEvent::Kind::Resized:
      win32::windowSystem().frameOffset(record->native, record->frameLeft, record->frameTop);
      if (record->width == event.width && record->height == event.height) return;
      record->width = event.width;
      record->height = event.height;
      win32::sendWindowPosChanged(window, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    case NativeEvent::Kind::CloseRequested:
      post(window, WM_CLOSE, 0, 0);
      return;
    case NativeEvent::Kind::Hidden:
    case NativeEvent::Kind::Shown:
      record->minimised = event.kind == NativeEvent::Kind::Hidden;
      return;
    case NativeEvent::Kind::QuitRequested:
      return;
  }
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd) return false;
  } else if (window && msg.hwnd != window) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

namespace win32 {

bool pumpNativeEvents() {
  std::vector<NativeEvent> events;
  windowSystem().pollEvents(events);
  for (const NativeEvent& event : events) translate(event);
  return !events.empty();
}

}  // namespace win32

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
  if (!msg) return FALSE;
  win32::pumpNativeEvents();
  win32::Win32State& state = win32State();
  auto& queue = state.queue;
  auto found = std::find_if(queue.begin(), queue.end(),
                            [&](const MSG& queued) { return matches(queued, window, filterMin, filterMax); });
  if (found != queue.end()) {
    *msg = *found;
    if (removeMessage & PM_REMOVE) {
      bool keyMessage = msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP && msg->message != WM_CHAR &&
                        msg->message != WM_SYSCHAR;
      if (keyMessage && msg->wParam < 256) {
        state.keyDownAtMessage[msg->wParam] = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
      }
      queue.erase(found);
    }
    return TRUE;
  }
  bool quitWanted = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
  if (state.quitPending && quitWanted) {
    *msg = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
    if (removeMessage & PM_REMOVE) state.quitPending = false;
    return TRUE;
  }
  return FALSE;
}

BOOL WaitMessage() {
  win32::Win32State& state = win32State();
  for (;;) {
    // Any event ends the wait, also one that posts no message (a window
    // shown again).
    bool events = win32::pumpNativeEvents();
    if (events || !state.queue.empty() || state.quitPending) return TRUE;
    // Bounded, so that a signal's quit is seen even where the wait itself
    // is not interrupted.
    if (!win32::windowSystem().waitForEvent(250)) return FALSE;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  int key = static_cast<int>(msg->wParam);
  // The state that went with the messages taken so far, not the newest.
  bool ctrl = win32State().keyDownAtMessage[VK_CONTROL];
  int character = 0;
  switch (key) {
    case VK_BACK:
      character = ctrl ? 127 : 8;
      break;
    case VK_TAB:
      character = ctrl ? 0 : 9;
      break;
    case VK_RETURN:
      character = ctrl ? 10 : 13;
      break;
    case VK_ESCAPE:
      character = 27;
      break;
    default:
      if (ctrl && key >= 'A' && key <= 'Z') character = key - 'A' + 1;
      break;
  }
  if (character == 0) return FALSE;
  // Delivered before anything that arrived after the key.
  auto& queue = win32State().queue;
  queue.insert(queue.begin(),
               makeMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(character), msg->lParam & 0xFFFFFF));
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  return win32::sendToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !win32::findWindow(window)) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  post(window, message, wParam, lParam);
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return win32::sendToWindow(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  win32State().quitPending = true;
  win32State().quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!position) return 0;
      if (!(position->flags & SWP_NOSIZE)) {
        win32::sendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(position->cx, position->cy));
      }
      if (!(position->flags & SWP_NOMOVE)) {
        // WM_MOVE carries the client area's origin.
        const WindowRecord* record = win32::findWindow(window);
        int clientX = record ? record->x : position->x;
        int clientY = record ? record->y : position->y;
        win32::sendToWindow(window, WM_MOVE, 0, MAKELPARAM(clientX, clientY));
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window, as on Windows.
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    default:
      (void)wParam;
      return 0;
  }
}
