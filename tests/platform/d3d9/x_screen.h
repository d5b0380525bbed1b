// What the X server shows on screen, read apart from the windowing layer.
#pragma once

#include <functional>
#include <vector>

#include "platform/win32/win32_types.h"

// The pixel at screen position (x, y) as 0xRRGGBB; 0xFFFFFFFF when the
// display or the position can't be read.
unsigned long xScreenPixel(int x, int y);
// The w x h pixels from screen position (x, y), row after row, as
// 0xRRGGBB; empty when they can't be read.
std::vector<unsigned long> xScreenPixels(int x, int y, int w, int h);

// Polls what the screen shows until shows() holds (true) or twenty seconds
// pass (false): a swap reaches the server through the window's own
// connection, some time after Present.
bool untilTheScreenShows(const std::function<bool()>& shows);

// Resizes the X window behind a window handle from a connection of its
// own, as another program (a window manager, xdotool) would, and waits
// until the server has done it; the window layer hears of it only through
// its events.
bool xResizeWindow(HWND handle, int width, int height);
