// The native window service over SDL2: the program's windows, input,
// cursor, message boxes, clipboard and display modes.
//
// SDL's video subsystem starts on first use; it fails, saying which
// variable to set, where SDL finds only a headless driver the caller did not
// ask for. Every window is created with
// SDL_WINDOW_OPENGL (the Direct3D 9 stand-in makes its context on it).
// Native window ids are SDL window ids.
#pragma once

#include "platform/win32/window_system.h"

namespace win32 {

WindowSystem& sdlWindowSystem();

// Whether the program may use the video driver SDL started: any that shows
// windows, and a headless one (offscreen, dummy, evdev) only when the
// caller's SDL_VIDEODRIVER (requested, may be null) names it.
bool videoDriverAcceptable(const char* driver, const char* requested);

// The Win32 virtual-key code of an SDL key code; 0 for keys without one.
int virtualKeyFromSdlKey(int sdlKeycode);

}  // namespace win32
