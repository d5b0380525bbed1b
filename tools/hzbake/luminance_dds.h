// DDS files of luminance (L8, L16, A8L8) read as heights. The image
// library's DDS reader takes colour and DXT files, telling formats by the
// bit count alone, so it would read a 16-bit luminance file as 5-6-5
// colour; the baker reads these itself.
#pragma once

#include <cstdio>
#include <string>

class ImageBuffer;

enum class LuminanceLayout {
  None,   // not a luminance file
  L8,     // one byte
  L16,    // one little-endian word
  A8L8,   // luminance in the low byte, alpha (ignored) in the high one
  Other,  // luminance of another layout (A4L4, ...)
};

// What the 128-byte header (magic included) describes: the luminance flag
// with its bit count and masks, or the Direct3D format number as FourCC.
LuminanceLayout luminanceLayout(const unsigned char* header);

// Level 0 of a luminance file as FORMAT_I8 (L8, A8L8) or FORMAT_I16 (L16);
// the stream is at the start of the file. False with the reason.
bool readLuminanceDds(FILE* file, ImageBuffer& heights, std::string& reason);
