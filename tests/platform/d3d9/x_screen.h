// What the X server shows on screen, read apart from the windowing layer.
#pragma once

#include "platform/win32/win32_types.h"

// The pixel at screen position (x, y) as 0xRRGGBB; 0xFFFFFFFF when the
// display or the position can't be read.
unsigned long xScreenPixel(int x, int y);

// Resizes the X window behind a window handle from a connection of its
// own, as another program (a window manager, xdotool) would, and waits
// until the server has done it; the window layer hears of it only through
// its events.
bool xResizeWindow(HWND window, int width, int height);
