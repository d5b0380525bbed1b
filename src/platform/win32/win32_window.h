// Windows and messages: window classes, windows, the message queue, window
// text and geometry, message boxes.
//
// Implements, over SDL2 (through WindowSystem), what the shell and the
// framework rely on:
//  - RegisterClassA / CreateWindowExA / DestroyWindow with Win32's order of
//    sent messages: CreateWindowExA sends WM_CREATE (a procedure may call
//    ShowWindow there, which sends WM_WINDOWPOSCHANGED with SWP_NOSIZE), then
//    WM_SIZE and WM_MOVE before it returns; DestroyWindow sends WM_DESTROY and
//    drops every message still queued for the window.
//  - CreateWindowExA's size is the client area's, and its position is where
//    the window goes (with a window manager, its frame's top left).
//    WINDOWPOS, GetWindowRect and SetWindowPos use that position and the
//    client size, so a recorded rectangle reopens the same window; ClientToScreen and
//    WM_MOVE use the client area's own origin.
//  - PeekMessageA turns pending native events into messages: resizes and moves
//    are sent at once as WM_WINDOWPOSCHANGED (DefWindowProcA derives WM_SIZE
//    and WM_MOVE from it, as on Windows); keys, characters, mouse input and the
//    close box (WM_CLOSE) are queued and returned as MSG records. WM_QUIT is
//    returned only when nothing else is waiting. When PeekMessageA returns
//    FALSE it leaves the MSG untouched.
//  - TranslateMessage posts WM_CHAR for Backspace, Tab, Enter, Escape and
//    Ctrl+letter (8, 9, 13, 27, 1..26); printable characters arrive as WM_CHAR
//    from the native text input (Latin-1, WM_SYSCHAR while Alt is held).
//  - MessageBoxA prints "caption: text" to standard error and then shows a
//    modal box; with HD_AUTO_MESSAGE_BOX set (to anything but "0") it only
//    prints and returns IDOK, for unattended runs and tests.
// Not implemented: child windows, menus, painting, timers, SendMessage across
// threads, Unicode (W) entry points.
#pragma once

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_types.h"

#define CALLBACK
#define WINAPI

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_USER 0x0400

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// WINDOWPOS flags.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

// PeekMessageA.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

// MessageBoxA types and results.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2

// Resources: identifiers and the stock cursor and icon.
#define MAKEINTRESOURCEA(i) ((LPSTR)((UINT_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

HMODULE GetModuleHandleA(LPCSTR moduleName);
// Icons and cursors are not drawn by the window layer; the handles are
// accepted and kept in the class.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Minimised, or unmapped by the system: nothing of the window can be seen.
BOOL IsIconic(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// Moves and sizes the window (x, y as CreateWindowExA takes them, the size
// the client area's) unless SWP_NOMOVE or SWP_NOSIZE, then sends
// WM_WINDOWPOSCHANGED with the new rectangle. The z order and activation
// are not changed.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL ClientToScreen(HWND window, POINT* point);
int GetSystemMetrics(int index);

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
// Blocks until a message is waiting; FALSE when none can ever come.
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

DWORD GetLastError();
void SetLastError(DWORD error);
// Not a Win32 call: the native layer's reason for the last failed window
// operation (for example "no display"), empty when there is none.
const char* win32LastErrorText();
