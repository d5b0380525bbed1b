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

// The window's client size as the display server has it now, in pixels.
// On X11 this asks the server, since another program may have resized the
// window after SDL last heard of it; elsewhere SDL's size is the size.
void win32ServerClientSize(SDL_Window* window, int& width, int& height);
