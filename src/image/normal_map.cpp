// Normal maps from 8-bit height maps: a Sobel gradient with the edges
// wrapping around, the normal (dx, dy, 256) scaled to unit length and
// mapped from [-1, 1] to [0, 255], in fixed point.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"
#include "image/image_processing.h"
#include "image/mip_chain.h"

// Shifting the bits right halves the exponent and the subtraction negates it, which gives a rough
// root for a positive, normal x. The Newton step then refines it.
double fastInverseSqrt(float x) {
  uint32_t bits;
  memcpy(&bits, &x, 4);
  bits = 0x5F3759DF - (bits >> 1);
  float estimate;
  memcpy(&estimate, &bits, 4);
  double y = estimate;
  return y * (1.5 - y * y * (0.5 * double(x)));
}

namespace {

void normalLevel(const unsigned char* heights, int w, int h, unsigned char* out, bool rgbOrder,
                 bool keepHeightInAlpha) {
  auto ht = [&](int x, int y) { return int(heights[size_t(y) * size_t(w) + size_t(x)]); };
  for (int y = 0; y < h; ++y) {
    // Adding h - 1 instead of subtracting 1 keeps the remainder from going negative. With h = 1
    // both neighbours are row 0, so dy is 0.
    const int up = (y + h - 1) % h, down = (y + 1) % h;
    for (int x = 0; x < w; ++x) {
      const int left = (x + w - 1) % w, right = (x + 1) % w;
      // Left minus right, so heights rising to the right tilt the normal to the left.
      const int dx = (ht(left, up) + 2 * ht(left, y) + ht(left, down)) -
                     (ht(right, up) + 2 * ht(right, y) + ht(right, down));
      const int dy = (ht(left, up) + 2 * ht(x, up) + ht(right, up)) -
                     (ht(left, down) + 2 * ht(x, down) + ht(right, down));
      // 65536 is the square of the fixed z of 256, so the length is never 0. Each gradient stays
      // within 1020, so the sum is exact in a float.
      const float len2 = float(dx * dx + dy * dy + 65536);
      // 1044480 is 255 * 4096. The Newton step lands slightly low: a flat area gives t = 4073, not
      // 4080, and stores 127, 127, 254.
      const int t = int(fastInverseSqrt(len2) * 1044480);
      const auto nx = uint8_t((t * dx + 1044480) >> 13);
      const auto ny = uint8_t((t * dy + 1044480) >> 13);
      // The formula of nx with 256 for dx, both terms divided by 256.
      const auto nz = uint8_t((t + 4080) >> 5);
      *out++ = rgbOrder ? nx : nz;
      *out++ = ny;
      *out++ = rgbOrder ? nz : nx;
      if (keepHeightInAlpha) *out++ = uint8_t(ht(x, y));
    }
  }
}

}  // namespace

bool ImageBuffer::toNormalMap(bool rgbOrder, bool keepHeightInAlpha) {
  if (format != FORMAT_I8 || !pixels) return false;
  const int target = keepHeightInAlpha ? FORMAT_RGBA8 : FORMAT_RGB8;
  if (mipRunBytes(width, height, 1, 0, mipLevelCount, target) > kMaxBlockBytes) return false;
  auto* normals = static_cast<unsigned char*>(malloc(getDataSize(0, mipLevelCount, target)));
  if (!normals) return false;
  for (int level = 0; level < mipLevelCount; ++level) {
    // Each offset uses its own format's size, so format must stay FORMAT_I8 until the loop ends.
    normalLevel(pixels + getDataSize(0, level), getWidth(level), getHeight(level),
                normals + getDataSize(0, level, target), rgbOrder, keepHeightInAlpha);
  }
  // Only now, as every level reads the old heights. It leaves ownsPixels true, which suits the
  // malloc block.
  release();
  pixels = normals;
  format = target;
  return true;
}
