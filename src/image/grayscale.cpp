// Colour to gray in place: (77 R + 151 G + 28 B + 128) >> 8 per pixel.
#include <cstdlib>

#include "image/image_buffer.h"

bool ImageBuffer::toGrayscale(bool rgbOrder, bool shrink) {
  if ((format != FORMAT_RGB8 && format != FORMAT_RGBA8) || !pixels) return false;
  const int stride = channelCount(format);
  const int r = rgbOrder ? 0 : 2, b = 2 - r;
  const int count = getPixelCount(0, mipLevelCount);
  // The write position never passes the read position.
  for (int i = 0; i < count; ++i) {
    const unsigned char* in = pixels + size_t(i) * size_t(stride);
    pixels[i] = static_cast<unsigned char>((77 * in[r] + 151 * in[1] + 28 * in[b] + 128) >> 8);
  }
  format = FORMAT_I8;
  if (shrink && ownsPixels) {
    if (auto* smaller = static_cast<unsigned char*>(realloc(pixels, size_t(count)))) pixels = smaller;
  }
  return true;
}
