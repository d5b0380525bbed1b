// The horizon lookup cube: for the direction d of each texel, byte 1 holds
// its azimuth trunc(|atan2(d.y, d.x)| / pi * 255) (0 along +x, 127 along
// +-y) and byte 2 the sine of its elevation above the x-y plane,
// trunc(255 * sin), 0 at or below the plane, on the scale the horizon maps
// store; byte 0 is 0. Faces in Direct3D's order (+x, -x, +y, -y, +z, -z),
// rows top to bottom, FORMAT_RGB8, so that byte 1 lands in green and byte 2
// in red when the renderer reads blue first.
#pragma once

class ImageBuffer;

// Replaces each of the six faces with its size x size texels (one level,
// owned). threadCount 0 uses every core.
void computeHorizonLookupFaces(ImageBuffer* faces[6], int size, int threadCount = 0);
