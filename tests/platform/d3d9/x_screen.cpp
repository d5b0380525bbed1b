/*
 * Reads screen pixels and resizes windows over short-lived X connections, each opened and closed
 * within one call, so no connection is shared with the windowing layer. Both readers take their
 * image from the root window, in screen coordinates. The resize gets the X window from SDL first,
 * then acts on it from outside.
 */
#include "x_screen.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/win32/native_window.h"
#include "support/wait_until.h"

unsigned long xScreenPixel(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0xFFFFFFFF;
  unsigned long pixel = 0xFFFFFFFF;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image != nullptr) {
    // ZPixmap pixels can carry unused high bits; masking them also keeps a real pixel distinct
    // from the 0xFFFFFFFF failure value.
    pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixel;
}

std::vector<unsigned long> xScreenPixels(int x, int y, int w, int h) {
  std::vector<unsigned long> pixels;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (image != nullptr) {
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixels;
}

bool untilTheScreenShows(const std::function<bool()>& shows) {
  return waitUntil(shows, std::chrono::seconds(20), std::chrono::milliseconds(20));
}

bool xResizeWindow(HWND handle, int width, int height) {
  SDL_SysWMinfo info;
  // SDL needs the version filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win32NativeWindow(handle), &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Window window = info.info.x11.window;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync sends the buffered request and waits until the server has processed it. A window manager
  // may still choose another size, so the result is read back.
  XSync(display, False);
  XWindowAttributes attributes{};
  bool done = XGetWindowAttributes(display, window, &attributes) && attributes.width == width &&
              attributes.height == height;
  XCloseDisplay(display);
  return done;
}
