// Colour to gray in place: (77 R + 151 G + 28 B + 128) >> 8 per pixel, on
// bytes or on 16-bit words alike.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"

namespace {

// The write position never passes the read position.
template <typename Channel>
void reduce(unsigned char* pixels, size_t count, int stride, int r, int b) {
  for (size_t i = 0; i < count; ++i) {
    Channel in[4];
    memcpy(in, pixels + i * size_t(stride) * sizeof(Channel), size_t(stride) * sizeof(Channel));
    // The weights add up to 256, so white stays white: (255 * 256 + 128) >> 8 is 255. For 16-bit
    // words the largest sum is 16777088, well within uint32_t.
    const Channel gray = static_cast<Channel>(
        (77 * uint32_t(in[r]) + 151 * uint32_t(in[1]) + 28 * uint32_t(in[b]) + 128) >> 8);
    memcpy(pixels + i * sizeof(Channel), &gray, sizeof(Channel));
  }
}

}  // namespace

bool ImageBuffer::toGrayscale(bool rgbOrder, bool shrink) {
  const bool words = format == FORMAT_RGB16 || format == FORMAT_RGBA16;
  if ((format != FORMAT_RGB8 && format != FORMAT_RGBA8 && !words) || !pixels) return false;
  const int stride = channelCount(format);
  // Red and blue sit at indices 0 and 2 in either order, and green stays at 1.
  const int r = rgbOrder ? 0 : 2, b = 2 - r;
  const size_t count = getPixelCount(0, mipLevelCount);
  if (words) {
    reduce<uint16_t>(pixels, count, stride, r, b);
  } else {
    reduce<unsigned char>(pixels, count, stride, r, b);
  }
  format = words ? FORMAT_I16 : FORMAT_I8;
  const size_t bytes = count * (words ? 2 : 1);
  // Only an owned block may be reallocated. If realloc fails, the old block remains valid and is
  // kept, merely larger than needed.
  if (shrink && ownsPixels) {
    if (auto* smaller = static_cast<unsigned char*>(realloc(pixels, bytes))) pixels = smaller;
  }
  return true;
}
