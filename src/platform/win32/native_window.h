// The bridge from a window handle to the SDL window behind it.
//
// Only platform stand-ins include this: the Direct3D 9 stand-in makes its
// OpenGL context on the window that CreateWindowExA made. Every window the
// Win32 stand-in creates is an SDL window created with SDL_WINDOW_OPENGL.
#pragma once

#include "platform/win32/win32_types.h"

struct SDL_Window;

// The SDL window of a live window handle; null for a null or destroyed one.
SDL_Window* win32NativeWindow(HWND window);
