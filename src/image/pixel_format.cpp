/*
 * Channel counts and pixel sizes come from one table indexed by format value, while the DXT
 * formats are sized by block. levelBytes asks blockBytes first and falls back to bytesPerPixel, so
 * a value outside the table ends as size 0 rather than a read past its end.
 */
#include "image/pixel_format.h"

#include <cassert>
#include <utility>

namespace {

struct FormatInfo {
  int channels;
  int bytes;  // per pixel; 0 for blocks and for formats without pixel data size
};

// Indexed by PixelFormat value.
constexpr FormatInfo kFormats[] = {
    {0, 0},                            // FORMAT_NONE
    {1, 1}, {3, 3}, {4, 4},            // 8-bit
    {1, 2}, {2, 4}, {3, 6},  {4, 8},   // 16-bit integer
    {1, 2}, {2, 4}, {3, 6},  {4, 8},   // half float
    {1, 4}, {2, 8}, {3, 12}, {4, 16},  // float
    {3, 2},                            // FORMAT_RGB565
    {3, 0}, {4, 0}, {4, 0},            // DXT1, DXT3, DXT5
    {1, 2}, {1, 3},                    // FORMAT_D16, FORMAT_D24
};
// Catches a missing or extra row, but not rows in the wrong order.
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == kLastFormat + 1);

bool inTable(int format) { return format >= 0 && format <= kLastFormat; }

}  // namespace

int channelCount(int format) { return inTable(format) ? kFormats[format].channels : 0; }

int bytesPerPixel(int format) { return inTable(format) ? kFormats[format].bytes : 0; }

int blockBytes(int format) {
  switch (format) {
    case FORMAT_DXT1:
      return 8;
    case FORMAT_DXT3:
    case FORMAT_DXT5:
      return 16;
    default:
      return 0;
  }
}

int64_t levelBytes(int64_t width, int64_t height, int64_t depth, int format) {
  // Partial blocks count whole: a 5x3 DXT1 level is 2 * 1 * 8 = 16 bytes, and 1x1 still takes 8.
  // Depth is not rounded.
  if (int block = blockBytes(format)) return ((width + 3) >> 2) * ((height + 3) >> 2) * depth * block;
  return width * height * depth * bytesPerPixel(format);
}

void swapRedBlue(unsigned char* pixels, size_t count, int stride) {
  assert(pixels && count >= 1 && stride >= 3);
  // Byte 1 and anything from byte 3 on stay as they are, so a second call restores the order.
  for (size_t i = 0; i < count; ++i, pixels += stride) std::swap(pixels[0], pixels[2]);
}
