/*
 * Keeps one optional replacement service and falls back to the SDL one when none is set; a swap is
 * asserted to find no windows.
 */
#include "platform/win32/window_system.h"

#include <cassert>

#include "platform/win32/sdl_window_system.h"
#include "platform/win32/window_table.h"

namespace win32 {

namespace {
WindowSystem* installed = nullptr;
}

WindowSystem& windowSystem() { return installed ? *installed : sdlWindowSystem(); }

void setWindowSystem(WindowSystem* system) {
  assert(win32State().windows.empty() && "the window system changes only while no window exists");
  installed = system;
}

}  // namespace win32
