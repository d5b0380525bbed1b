// The client size from the window's own events, for the device layer.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/win32/native_window.h"

namespace {

struct LatestConfigure {
  ::Window window = 0;
  int width = -1, height = -1;
};

// Notes the size of every ConfigureNotify of the window and takes none of
// the events: XCheckIfEvent then only looks at the queue.
Bool noteConfigure(Display*, XEvent* event, XPointer argument) {
  auto* latest = reinterpret_cast<LatestConfigure*>(argument);
  if (event->type == ConfigureNotify && event->xconfigure.window == latest->window) {
    latest->width = event->xconfigure.width;
    latest->height = event->xconfigure.height;
  }
  return False;
}

}  // namespace

void win32EventClientSize(SDL_Window* window, int& width, int& height) {
  width = height = 0;
  if (window == nullptr) return;
  // SDL's size follows every event it has read.
  SDL_GL_GetDrawableSize(window, &width, &height);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Events that have arrived since are in Xlib's queue or its socket;
  // XCheckIfEvent reads what is there without waiting for the server.
  LatestConfigure latest;
  latest.window = info.info.x11.window;
  XEvent unused;
  XCheckIfEvent(info.info.x11.display, &unused, noteConfigure, reinterpret_cast<XPointer>(&latest));
  if (latest.width >= 0) {
    width = latest.width;
    height = latest.height;
  }
}
