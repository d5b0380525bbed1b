// Resizing of 8-bit images: nearest, bilinear (8 fractional bits) and
// bicubic (7 fractional bits). The first and last destination pixels map
// onto the first and last source pixels; a destination size of 1 maps onto
// the first source pixel. Samples are never read outside the source.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "image/image_buffer.h"
#include "image/image_processing.h"

namespace {

// Source position of destination index i of n, in 1/scale units.
int64_t position(int64_t i, int64_t sourceSize, int64_t n, int64_t scale) {
  return n > 1 ? i * (sourceSize - 1) * scale / (n - 1) : 0;
}

struct Source {
  const unsigned char* pixels;
  int width, height, channels;
  int at(int x, int y, int c) const {
    return pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)];
  }
  // The same with the coordinates held inside the image.
  int clamped(int x, int y, int c) const {
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), c);
  }
};

int nearest(const Source& s, int j, int i, int newWidth, int newHeight, int c) {
  return s.at(int(position(j, s.width, newWidth, 1)), int(position(i, s.height, newHeight, 1)), c);
}

int bilinear(const Source& s, int j, int i, int newWidth, int newHeight, int c) {
  int64_t ay = position(i, s.height, newHeight, 256);
  // The last row lies 1/256 above the last source row.
  if (i == newHeight - 1 && newHeight > 1 && s.height > 1) ay -= 1;
  int64_t ax = position(j, s.width, newWidth, 256);
  int sy = int(ay >> 8), fy = int(ay & 255), sx = int(ax >> 8), fx = int(ax & 255);
  // A sample with no weight is not read: it may lie past the edge.
  auto row = [&](int y) {
    int left = s.at(sx, y, c);
    return (256 - fx) * left + (fx ? fx * s.at(sx + 1, y, c) : 0);
  };
  int top = row(sy);
  int bottom = fy ? row(sy + 1) : 0;
  return ((256 - fy) * top + fy * bottom) >> 16;
}

int bicubic(const Source& s, int j, int i, int newWidth, int newHeight, int c) {
  int64_t ay = position(i, s.height, newHeight, 128);
  int64_t ax = position(j, s.width, newWidth, 128);
  int sy = int(ay >> 7), fy = int(ay & 127), sx = int(ax >> 7), fx = int(ax & 127);
  int r[4];
  // Rows and columns past an edge repeat the edge; at the top this is the
  // first row used for the row above it.
  for (int k = 0; k < 4; ++k) {
    int y = sy - 1 + k;
    r[k] = cubicBlend7(s.clamped(sx - 1, y, c), s.clamped(sx, y, c), s.clamped(sx + 1, y, c),
                       s.clamped(sx + 2, y, c), fx);
  }
  return std::clamp(cubicBlend7(r[0], r[1], r[2], r[3], fy), 0, 255);
}

}  // namespace

int cubicBlend7(int p0, int p1, int p2, int p3, int t) {
  // 64 bits: with row values outside 0..255 the products pass 2^31.
  int64_t a = int64_t(p0 - p1) * 128 + int64_t(t - 128) * (p3 - p2 + p1 - p0);
  int64_t b = (a * t + int64_t(p2 - p0) * 16384) * t;
  return int((b + int64_t(p1) * 2097152) >> 21);
}

bool ImageBuffer::resize(int newWidth, int newHeight, ResizeFilter filter) {
  if (!isEightBitFormat(format) || !pixels || newWidth < 1 || newHeight < 1 ||
      int64_t(newWidth) * newHeight * 4 > 0x7FFFFFFF)
    return false;
  const int channels = channelCount(format);
  auto* resized = static_cast<unsigned char*>(malloc(size_t(newWidth) * size_t(newHeight) * size_t(channels)));
  if (!resized) return false;
  const Source source{pixels, width, height, channels};
  auto sample = filter == RESIZE_NEAREST ? nearest : filter == RESIZE_BILINEAR ? bilinear : bicubic;
  unsigned char* out = resized;
  for (int i = 0; i < newHeight; ++i)
    for (int j = 0; j < newWidth; ++j)
      for (int c = 0; c < channels; ++c)
        *out++ = static_cast<unsigned char>(sample(source, j, i, newWidth, newHeight, c));
  release();
  pixels = resized;
  width = newWidth;
  height = newHeight;
  mipLevelCount = 1;
  return true;
}
