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

// The window's client size in pixels as the window's own events tell it:
// SDL's size, or on X11 the size of the latest resize the display server
// has already sent and SDL has not read yet (another program may have
// resized the window). It never waits for the server.
void win32EventClientSize(SDL_Window* window, int& width, int& height);
