// The window procedure: window messages become calls on the application.
#include <cstdio>

#include "framework/application.h"
#include "framework/globals.h"
#include "platform/win32/windows.h"
#include "shell/shell.h"

namespace {

// The device cannot hold a picture of the new size (a window made larger
// than any back buffer): the window goes back to the size the device still
// has, and the user is told why.
void refuseClientSize(HWND window, int width, int height, int previousWidth, int previousHeight) {
  static bool restoring = false;
  clientWidth = previousWidth;
  clientHeight = previousHeight;
  bool canGoBack = !restoring && previousWidth > 0 && previousHeight > 0 &&
                   (previousWidth != width || previousHeight != height);
  if (!canGoBack) {
    std::fprintf(stderr,
                 "The window cannot be %d x %d pixels: the graphics device cannot hold a picture that large.\n",
                 width, height);
    return;
  }
  std::fprintf(stderr,
               "The window cannot be %d x %d pixels: the graphics device cannot hold a picture that large; "
               "it goes back to %d x %d.\n",
               width, height, previousWidth, previousHeight);
  restoring = true;
  SetWindowPos(window, nullptr, 0, 0, previousWidth, previousHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  restoring = false;
}

// A new client size: recorded, passed to the application, shown in the
// caption.
void setClientSize(HWND window, int width, int height) {
  int previousWidth = clientWidth, previousHeight = clientHeight;
  clientWidth = width;
  clientHeight = height;
  if (!appInstance->onResize(clientWidth, clientHeight)) {
    refuseClientSize(window, width, height, previousWidth, previousHeight);
    return;
  }
  char caption[32];
  std::snprintf(caption, sizeof caption, "%dx%d", clientWidth, clientHeight);
  SetWindowTextA(window, caption);
}

void onWindowPosChanged(HWND window, const WINDOWPOS& position) {
  // During a switch the rectangle is the other mode's: the windowed one
  // stays as the user last had it.
  if (!restartRequested && !fullscreen) {
    windowedLeft = position.x;
    windowedRight = position.x + position.cx;
    windowedTop = position.y;
    windowedBottom = position.y + position.cy;
  }
  int centerX = position.x + position.cx / 2;
  int centerY = position.y + position.cy / 2;
  // A captured pointer follows the centre, so that the window moving is
  // never read as the user's motion.
  bool centreMoved = centerX != windowCenterX || centerY != windowCenterY;
  windowCenterX = centerX;
  windowCenterY = centerY;
  if (mouseCaptured && centreMoved) SetCursorPos(windowCenterX, windowCenterY);
  if (position.flags & SWP_NOSIZE) return;
  RECT client;
  GetClientRect(window, &client);
  setClientSize(window, client.right - client.left, client.bottom - client.top);
}

void onClose(HWND window) {
  if (fullscreen) appInstance->restoreDisplayMode();
  if (deviceCreated) {
    if (resourcesLoaded) appInstance->unloadResources();
    appInstance->destroyDevice();
  }
  DestroyWindow(window);
}

}  // namespace

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Application* app = appInstance;
  switch (message) {
    case WM_CREATE:
      ShowWindow(window, SW_SHOW);
      app->window = window;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      onClose(window);
      return 0;
    case WM_WINDOWPOSCHANGED:
      onWindowPosChanged(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_SIZE:
      setClientSize(window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYDOWN:
      app->onKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      app->setKeyState(static_cast<int>(wParam), false);
      return 0;
    case WM_CHAR:
      app->onChar(static_cast<int>(wParam));
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+Enter switches modes; no system key gets default handling, so
      // Alt, F10 and Alt+F4 do nothing else.
      if ((lParam & (1 << 29)) && wParam == VK_RETURN) {
        app->toggleFullscreen();
        app->requestClose();
      }
      return 0;
    case WM_MOUSEMOVE: {
      int x = LOWORD(lParam);
      int y = HIWORD(lParam);
      app->mouseLook(x, y);
      app->mouseX = x;
      app->mouseY = y;
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!mouseCaptured) {
        SetCursorPos(windowCenterX, windowCenterY);
        app->showCursor(false);
        mouseCaptured = true;
      }
      app->setButtonState(0, true);
      return 0;
    case WM_LBUTTONUP:
      app->setButtonState(0, false);
      return 0;
    case WM_RBUTTONDOWN:
      app->setButtonState(1, true);
      return 0;
    case WM_RBUTTONUP:
      app->setButtonState(1, false);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}
