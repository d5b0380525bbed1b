#include "x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

unsigned long xScreenPixel(int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0xFFFFFFFF;
  unsigned long pixel = 0xFFFFFFFF;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image != nullptr) {
    pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return pixel;
}
