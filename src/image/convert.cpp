// Conversion between the 8-bit and the 32-bit float channel formats.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"
#include "image/mip_chain.h"

namespace {

// One pixel through four floats: 8-bit channels scaled to [0, 1], a missing
// alpha 1, a single channel spread to three, a gray target weighted.
void convertPixel(const unsigned char* in, int source, unsigned char* out, int target) {
  const int inChannels = channelCount(source), outChannels = channelCount(target);
  float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // two-channel sources have no blue: it reads 0
  for (int i = 0; i < inChannels; ++i) {
    if (isFloatFormat(source)) memcpy(&c[i], in + 4 * i, 4);
    else c[i] = float(in[i]) * 0.003921569f;
  }
  if (inChannels < 4) c[3] = 1.0f;
  if (inChannels == 1) c[1] = c[2] = c[0];
  if (outChannels == 1) c[0] = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
  for (int i = 0; i < outChannels; ++i) {
    if (isFloatFormat(target)) {
      memcpy(out + 4 * i, &c[i], 4);
    } else {
      float v = std::isnan(c[i]) ? 0.0f : c[i] < 0.0f ? 0.0f : c[i] > 1.0f ? 1.0f : c[i];
      out[i] = static_cast<unsigned char>(v * 255.0f);
    }
  }
}

}  // namespace

bool ImageBuffer::convert(int target) {
  // The 16-bit integer and half-float formats have no conversion.
  auto handled = [](int f) { return isEightBitFormat(f) || isFloatFormat(f); };
  if (format > kLastChannelFormat || target > kLastChannelFormat) return false;
  if (format == target) return true;
  if (!handled(format) || !handled(target) || !pixels ||
      mipRunBytes(width, height, 1, 0, mipLevelCount, target) > kMaxBlockBytes)
    return false;

  auto* converted = static_cast<unsigned char*>(malloc(getDataSize(0, mipLevelCount, target)));
  if (!converted) return false;
  const size_t count = getPixelCount(0, mipLevelCount);
  const size_t inBytes = size_t(bytesPerPixel(format)), outBytes = size_t(bytesPerPixel(target));
  if (format == FORMAT_RGB8 && target == FORMAT_RGBA8) {
    for (size_t i = 0; i < count; ++i) {
      memcpy(converted + 4 * i, pixels + 3 * i, 3);
      converted[4 * i + 3] = 255;
    }
  } else {
    for (size_t i = 0; i < count; ++i)
      convertPixel(pixels + i * inBytes, format, converted + i * outBytes, target);
  }
  release();
  pixels = converted;
  format = target;
  return true;
}
