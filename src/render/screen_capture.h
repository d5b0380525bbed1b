// The client area copied from the front buffer, as the screen shows it.
#pragma once

#include "image/image_buffer.h"
#include "platform/d3d9/d3d9.h"

// Copies the width x height client area whose top-left corner is at
// (originX, originY) on a screenWidth x screenHeight screen into image as a
// FORMAT_RGB8 picture, red first, row 0 at the top. Parts of the client
// area past the screen's right or bottom edge are read from the front
// buffer as well; parts left of or above the screen come out black. False when the screen copy
// cannot be made or read.
bool captureClientArea(IDirect3DDevice9* device, int originX, int originY, int width, int height,
                       int screenWidth, int screenHeight, ImageBuffer& image);
