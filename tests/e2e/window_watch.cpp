/*
 * Finds a process's window through Xlib, counts its redraws with the Damage extension and reads
 * its place, size and pixels. watch() picks the window and resets the counters; after that,
 * readEvents() turns queued events into the frame count and the gone flag, which the mark and
 * query methods refresh before they answer. The window queries, focus and capture need watch()
 * first, while finding a window and mapping a key need just the connection. Without a connection
 * the methods return a failure value or do nothing.
 */
#include "e2e/window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdlib>

#include "image/image_buffer.h"

namespace {

// A window can go away between any two requests about it; the reply then
// says so and the default handler would end the test program.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Gives -1 when the property is missing or has another shape. Xlib hands out format 32 data as an
// array of longs, 8 bytes each on 64-bit Linux, hence the cast to unsigned long and not to a
// 32-bit type.
pid_t windowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace

WindowWatch::WindowWatch() {
  display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  // The handler holds for the whole process, so errors on other X connections of the test program
  // are ignored as well.
  XSetErrorHandler(ignoreErrors);
  int errorBase = 0;
  if (!XDamageQueryExtension(display, &damageEventBase, &errorBase)) {
    XCloseDisplay(display);
    display = nullptr;
  }
}

WindowWatch::~WindowWatch() {
  if (display != nullptr) XCloseDisplay(display);
}

unsigned long WindowWatch::mappedWindowOf(pid_t pid) {
  if (display == nullptr) return 0;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Window found = 0;
  // Bottom to top: the last match is the top-most.
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes attributes;
    // Only direct children of the root are looked at, so a window that a window manager has put
    // inside a frame would not be found.
    if (windowPid(display, children[i], pidAtom) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void WindowWatch::watch(unsigned long newWindow) {
  if (display == nullptr) return;
  if (damage != 0) XDamageDestroy(display, damage);  // an error if the window is gone: ignored
  // Whatever the old window reported is forgotten: a program started again
  // can get the same window id.
  XSync(display, True);
  window = newWindow;
  frames = 0;
  framesAtMark = 0;
  gone = false;
  XSelectInput(display, window, StructureNotifyMask);
  // With this level the server reports once when the damaged region stops being empty, then stays
  // silent until readEvents() empties it again. Several drawing requests before that count as one
  // frame.
  damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
}

void WindowWatch::readEvents() {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damageEventBase + XDamageNotify) {
      auto& notify = reinterpret_cast<XDamageNotifyEvent&>(event);
      if (notify.drawable != window) continue;
      frames++;
      // Report the next frame again.
      XDamageSubtract(display, notify.damage, None, None);
    } else if ((event.type == UnmapNotify && event.xunmap.window == window) ||
               (event.type == DestroyNotify && event.xdestroywindow.window == window)) {
      gone = true;
    }
  }
}

void WindowWatch::markNow() {
  if (display == nullptr) return;
  // The round trip puts every event of what the server did so far into the
  // queue, so the frames counted after the mark were drawn after it.
  XSync(display, False);
  readEvents();
  framesAtMark = frames;
}

int WindowWatch::framesSinceMark() {
  if (display == nullptr) return 0;
  readEvents();
  return frames - framesAtMark;
}

// Without a connection the window counts as gone, so a loop that waits for its end does not hang.
bool WindowWatch::windowGone() {
  if (display == nullptr) return true;
  readEvents();
  return gone;
}

void WindowWatch::waitForEvents(int timeoutMs) {
  if (display == nullptr) return;
  XFlush(display);
  // Events Xlib has already read from the socket would not wake poll(), which would then sleep for
  // the whole timeout.
  if (XPending(display) > 0) return;
  pollfd p{ConnectionNumber(display), POLLIN, 0};
  poll(&p, 1, timeoutMs);
}

void WindowWatch::focus() {
  if (display == nullptr || window == 0) return;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
}

bool WindowWatch::size(int& width, int& height) {
  XWindowAttributes attributes;
  if (display == nullptr || window == 0 || !XGetWindowAttributes(display, window, &attributes)) {
    return false;
  }
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool WindowWatch::mapKeysym(const char* name) {
  KeySym symbol = XStringToKeysym(name);
  if (display == nullptr || symbol == NoSymbol) return false;
  if (XKeysymToKeycode(display, symbol) != 0) return true;
  int first = 0, last = 0, perCode = 0;
  XDisplayKeycodes(display, &first, &last);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
  if (map == nullptr) return false;
  int spare = 0;
  // Searches from the highest keycode down for one with no keysym at all. The map holds perCode
  // entries for each code: with first = 8 and perCode = 7, code 10 has entries 14 to 20.
  for (int code = last; code >= first && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) empty = empty && map[(code - first) * perCode + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) return false;
  // The same symbol without and with Shift, so the key's result does not depend on that modifier.
  KeySym both[2] = {symbol, symbol};
  XChangeKeyboardMapping(display, spare, 2, both, 1);
  XSync(display, False);
  return true;
}

bool WindowWatch::position(int& x, int& y) {
  Window child = 0;
  if (display == nullptr || window == 0 ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    return false;
  }
  return true;
}

bool WindowWatch::capture(ImageBuffer& picture) {
  int width = 0, height = 0;
  if (!size(width, height) || width <= 0 || height <= 0) return false;
  // The server refuses this for a window that is unmapped or partly off the screen; as the error
  // is ignored, that shows up as a null image.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  auto* rgb = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(width) * height * 3));
  for (int y = 0; y < height && rgb != nullptr; y++) {
    for (int x = 0; x < width; x++) {
      unsigned long pixel = XGetPixel(image, x, y);
      // Rows are packed without padding, top row first: in a picture 10 wide, pixel (2, 1) starts
      // at byte (1 * 10 + 2) * 3 = 36.
      unsigned char* out = rgb + (static_cast<std::size_t>(y) * width + x) * 3;
      // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so the window needs
      // a visual with that layout: 0xFF8000 becomes 255, 128, 0.
      out[0] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
      out[1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
      out[2] = static_cast<unsigned char>(pixel & 0xFF);
    }
  }
  XDestroyImage(image);
  if (rgb == nullptr) return false;
  picture.setPixels(rgb, width, height, FORMAT_RGB8, true, false);
  return true;
}

double WindowWatch::meanBrightness() {
  int width = 0, height = 0;
  if (!size(width, height) || width <= 0 || height <= 0) return -1;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  double sum = 0;
  // Every fourth pixel each way is plenty for "is anything drawn".
  int samples = 0;
  for (int y = 0; y < height; y += 4) {
    for (int x = 0; x < width; x += 4) {
      unsigned long pixel = XGetPixel(image, x, y);
      sum += static_cast<double>((pixel >> 16) & 0xFF) + static_cast<double>((pixel >> 8) & 0xFF) +
             static_cast<double>(pixel & 0xFF);
      samples++;
    }
  }
  XDestroyImage(image);
  // Divides by the largest possible sum, three channels of 255 per sample: an all-white window
  // gives 1, a pure red one 255 / 765, about 0.33.
  return samples > 0 ? sum / (samples * 3.0 * 255.0) : -1;
}
