// Window classes and windows.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/native_window.h"
#include "platform/win32/window_table.h"

using win32::win32State;
using win32::WindowRecord;

namespace {

// A class name may also be an atom (a small integer in the pointer).
bool isAtom(LPCSTR name) { return reinterpret_cast<UINT_PTR>(name) <= 0xFFFF; }

// The class registered under a name; null for an atom (null included),
// since classes are found by name only.
win32::ClassRecord* findClass(LPCSTR name) {
  // This test comes first because strcasecmp would follow a small integer such as 32512 as if it
  // were an address.
  if (isAtom(name)) return nullptr;
  for (win32::ClassRecord& record : win32State().classes) {
    // Names match without regard to case. The pointer leads into the vector, so it holds only
    // until a class is added or removed.
    if (strcasecmp(record.name.c_str(), name) == 0) return &record;
  }
  return nullptr;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  // The program's own module; other modules are not known.
  static char self;
  // The address of self is only a unique, non-null value that stays the same on each call.
  return moduleName ? nullptr : reinterpret_cast<HMODULE>(&self);
}

// The handle is the name pointer itself, so nothing is loaded and there is nothing to free;
// IDI_APPLICATION simply becomes a handle of value 32512.
HICON LoadIconA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HICON>(const_cast<char*>(name)); }

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return reinterpret_cast<HCURSOR>(const_cast<char*>(name)); }

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      isAtom(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0') {
    win32::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (findClass(windowClass->lpszClassName)) {
    win32::setError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  win32::ClassRecord record;
  record.name = windowClass->lpszClassName;
  record.info = *windowClass;
  record.info.lpszClassName = nullptr;  // the copy in name is the one kept
  // The caller's strings may go away after the call, so the kept copy holds no pointers to them.
  record.info.lpszMenuName = nullptr;
  win32State().classes.push_back(record);
  // The first class gives 0xC001. The value tells success from 0, but it cannot be passed back as
  // a class name, since findClass turns atoms away.
  return static_cast<ATOM>(0xC000 + win32State().classes.size());
}

// Windows of the class may outlive it: each window record has its own copy of the procedure.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  win32::ClassRecord* record = findClass(className);
  if (!record) {
    win32::setError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  auto& classes = win32State().classes;
  classes.erase(classes.begin() + (record - classes.data()));
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  win32::ClassRecord* windowClass = findClass(className);
  if (!windowClass) {
    win32::setError(ERROR_CANNOT_FIND_WND_CLASS, "the window class is not registered");
    return nullptr;
  }
  if (parent || (style & WS_CHILD)) {
    win32::setError(ERROR_INVALID_PARAMETER, "child windows are not supported");
    return nullptr;
  }
  // The default in x decides for y as well, so a y given beside it is ignored; width does the same
  // for height below.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  const char* title = windowName ? windowName : "";

  win32::Win32State& state = win32State();
  win32::NativeWindowRequest request;
  request.title = title;
  request.x = x;
  request.y = y;
  request.width = width;
  request.height = height;
  request.popup = (style & WS_POPUP) != 0;
  // Only a WS_POPUP window takes up the recorded display mode; a framed one opens at its requested
  // size even while a mode is recorded.
  request.fullscreen = request.popup && state.haveFullscreenMode;
  if (request.fullscreen) {
    request.modeWidth = static_cast<int>(state.fullscreenMode.dmPelsWidth);
    request.modeHeight = static_cast<int>(state.fullscreenMode.dmPelsHeight);
    request.modeRefreshRate = static_cast<int>(state.fullscreenMode.dmDisplayFrequency);
  }
  std::string error;
  win32::NativeWindowId native = win32::windowSystem().createWindow(request, error);
  if (native == 0) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE, error.empty() ? "no window could be made" : error);
    return nullptr;
  }

  WindowRecord record;
  // Handles run 0x10, 0x20, 0x30 and are not given out again after DestroyWindow, so an old handle
  // cannot name a newer window. They are not record addresses, because records move when the
  // vector changes.
  record.handle = reinterpret_cast<HWND>(state.nextWindowHandle);
  state.nextWindowHandle += 0x10;
  record.native = native;
  record.procedure = windowClass->info.lpfnWndProc;
  // The window starts hidden in the record, whatever the caller asked; ShowWindow sets the bit
  // when the window is really shown.
  record.style = style & ~static_cast<DWORD>(WS_VISIBLE);
  record.exStyle = exStyle;
  record.x = x;
  record.y = y;
  record.width = width;
  record.height = height;
  record.fullscreen = request.fullscreen;
  record.title = title;
  int nx, ny, nw, nh;
  // The native system may place or size the window differently from the request. Its answer wins;
  // without one, the requested values stay.
  if (win32::windowSystem().clientArea(native, nx, ny, nw, nh)) {
    record.x = nx;
    record.y = ny;
    record.width = nw;
    record.height = nh;
  }
  win32::windowSystem().frameOffset(native, record.frameLeft, record.frameTop);
  // The record must be in the table before WM_CREATE goes out, since messages find their window
  // through it and the procedure may already call ShowWindow.
  state.windows.push_back(record);
  HWND window = record.handle;

  CREATESTRUCTA create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  // WM_CREATE carries the requested rectangle, after defaults and clamping, while WM_SIZE and
  // WM_MOVE below report the one in the record.
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = title;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  if (win32::sendToWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    // Set after DestroyWindow, so that this reason replaces any error left by the teardown.
    win32::setError(ERROR_INVALID_WINDOW_HANDLE, "the window procedure refused WM_CREATE");
    return nullptr;
  }
  WindowRecord* created = win32::findWindow(window);
  if (!created) return nullptr;  // destroyed during WM_CREATE
  // Copied out before sending, because the procedure may create or destroy windows in WM_SIZE and
  // leave the pointer stale.
  int clientWidth = created->width;
  int clientHeight = created->height;
  int left = created->x;
  int top = created->y;
  // Width goes in the low word and height in the high one: 640 by 480 gives 0x01E00280.
  win32::sendToWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
  win32::sendToWindow(window, WM_MOVE, 0, MAKELPARAM(left, top));
  if ((style & WS_VISIBLE) && win32::findWindow(window)) ShowWindow(window, SW_SHOW);
  return win32::findWindow(window) ? window : nullptr;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = win32::findWindow(window);
  if (!record || record->destroying) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Stops a second teardown: a procedure that calls DestroyWindow again from WM_DESTROY gets
  // FALSE.
  record->destroying = true;
  if (record->visible) {
    win32::sendWindowPosChanged(window,
                                SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  win32::sendToWindow(window, WM_DESTROY, 0, 0);
  // Looked up again because the procedure may have changed the window table. The native window
  // goes only now, so it still exists during WM_DESTROY.
  record = win32::findWindow(window);
  if (record) {
    win32::windowSystem().destroyWindow(record->native);
    auto& windows = win32State().windows;
    windows.erase(windows.begin() + (record - windows.data()));
  }
  auto& queue = win32State().queue;
  // Done last, so messages queued during WM_DESTROY are dropped too.
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [window](const MSG& msg) { return msg.hwnd == window; }),
              queue.end());
  return TRUE;
}

BOOL IsWindow(HWND window) { return win32::findWindow(window) ? TRUE : FALSE; }

BOOL IsIconic(HWND window) {
  WindowRecord* record = win32::findWindow(window);
  return record && record->minimised ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call worked. Every command except
// SW_HIDE shows the window, and a call that changes nothing sends no messages.
BOOL ShowWindow(HWND window, int command) {
  WindowRecord* record = win32::findWindow(window);
  if (!record) return FALSE;
  bool wasVisible = record->visible;
  bool show = command != SW_HIDE;
  if (show == wasVisible) return wasVisible ? TRUE : FALSE;
  // The record changes before the messages go out, so a procedure that repeats the same ShowWindow
  // call returns early instead of recursing.
  record->visible = show;
  if (show) {
    record->style |= WS_VISIBLE;
  } else {
    record->style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  win32::windowSystem().showWindow(record->native, show);
  win32::sendToWindow(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  win32::sendWindowPosChanged(window,
                              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  return wasVisible ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  WindowRecord* record = win32::findWindow(window);
  if (!record) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  record->title = text ? text : "";
  win32::windowSystem().setTitle(record->native, record->title.c_str());
  return TRUE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize) {
  WindowRecord* record = win32::findWindow(window);
  if (!record || !buffer || bufferSize <= 0) return 0;
  // One byte is kept for the NUL: with a buffer of 5, "Window" is cut to "Wind" and 4 is returned.
  std::size_t length = std::min(record->title.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, record->title.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowRecord* record = win32::findWindow(window);
  if (!record || !rect) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, record->width, record->height};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowRecord* record = win32::findWindow(window);
  if (!record || !rect) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The frame's corner is combined with the client size. With the client area at (108, 130), a
  // frame of 8 and 30 and a size of 640 by 480, the result is (100, 100, 740, 580).
  int left = record->x - record->frameLeft;
  int top = record->y - record->frameTop;
  *rect = RECT{left, top, left + record->width, top + record->height};
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  WindowRecord* record = win32::findWindow(window);
  if (!record) {
    win32::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Checked before the record is touched, so a refused call changes nothing.
  if (!(flags & SWP_NOSIZE) && (width <= 0 || height <= 0)) {
    win32::setError(ERROR_INVALID_PARAMETER, "a window has at least one pixel each way");
    return FALSE;
  }
  if (!(flags & SWP_NOMOVE)) {
    // The reverse of GetWindowRect: position 100 with a frame of 8 puts the client area at 108, so
    // a saved rectangle survives the round trip.
    record->x = x + record->frameLeft;
    record->y = y + record->frameTop;
  }
  if (!(flags & SWP_NOSIZE)) {
    record->width = width;
    record->height = height;
  }
  win32::windowSystem().placeWindow(record->native, record->x, record->y, record->width, record->height);
  // The notice describes the record, which therefore had to be updated first. Only the caller's
  // move and size flags pass through; SWP_SHOWWINDOW and SWP_HIDEWINDOW have no effect here.
  win32::sendWindowPosChanged(window, (flags & (SWP_NOMOVE | SWP_NOSIZE)) | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRecord* record = win32::findWindow(window);
  if (!record || !point) return FALSE;
  // Uses the client area's origin without the frame, and changes the caller's point in place.
  point->x += record->x;
  point->y += record->y;
  return TRUE;
}

int GetSystemMetrics(int index) {
  if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
  win32::Win32State& state = win32State();
  // While a fullscreen window exists, the recorded mode counts as the screen size; otherwise the
  // native system is asked, and 0 means it could not tell.
  for (const WindowRecord& record : state.windows) {
    if (record.fullscreen && state.haveFullscreenMode) {
      return static_cast<int>(index == SM_CXSCREEN ? state.fullscreenMode.dmPelsWidth
                                                   : state.fullscreenMode.dmPelsHeight);
    }
  }
  int width = 0, height = 0;
  if (!win32::windowSystem().screenSize(width, height)) return 0;
  return index == SM_CXSCREEN ? width : height;
}

SDL_Window* win32NativeWindow(HWND window) {
  WindowRecord* record = win32::findWindow(window);
  // An unknown or destroyed handle gives null, so callers must test the result.
  return record ? win32::windowSystem().sdlWindow(record->native) : nullptr;
}
