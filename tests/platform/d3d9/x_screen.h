// What the X server shows on screen, read apart from the windowing layer.
#pragma once

// The pixel at screen position (x, y) as 0xRRGGBB; 0xFFFFFFFF when the
// display or the position can't be read.
unsigned long xScreenPixel(int x, int y);
