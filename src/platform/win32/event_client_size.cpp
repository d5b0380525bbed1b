// The client size as the display server has it, for the device layer.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/win32/native_window.h"

void win32ServerClientSize(SDL_Window* window, int& width, int& height) {
  width = height = 0;
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) {
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return;
    }
  }
  SDL_GL_GetDrawableSize(window, &width, &height);
}
