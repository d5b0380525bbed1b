// Mip chains by box filtering, built in place in the image's own block.
// Each destination pixel (x, y) averages source pixels (2x, 2y), its right
// neighbour, the one below and the one below-right; along an axis where the
// source is 1 pixel wide the neighbour is the pixel itself. With odd sizes
// the last source column or row has no destination and is left out, so
// the filter keeps to the level sizes of the chain.
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"
#include "image/mip_chain.h"
#include "image/volume_buffer.h"

namespace {

// Grows the block of a 2D image (depth 1) or a volume to hold its whole
// chain and makes that chain its level count. False, changing nothing, when
// the chain is missing levels and the block is not owned, too large, or
// cannot grow.
template <typename Buffer>
bool reserveFullChain(Buffer& image, int depth) {
  const int fullCount = image.getFullMipLevelCount();
  if (image.mipLevelCount < fullCount) {
    const int64_t chainBytes = mipRunBytes(image.width, image.height, depth, 0, Buffer::kAllLevels,
                                           image.format);
    if (!image.ownsPixels || chainBytes > kMaxBlockBytes) return false;
    auto* grown = static_cast<unsigned char*>(realloc(image.pixels, size_t(chainBytes)));
    if (!grown) return false;
    image.pixels = grown;
  }
  image.mipLevelCount = fullCount;
  return true;
}

template <typename T>
T load(const unsigned char* p) {
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void store(unsigned char* p, T value) {
  memcpy(p, &value, sizeof value);
}

struct ByteAverage {
  using Channel = uint8_t;
  static uint8_t apply(unsigned a, unsigned b, unsigned c, unsigned d) {
    return uint8_t((a + b + c + d + 2) >> 2);
  }
};

struct WordAverage {
  using Channel = uint16_t;
  static uint16_t apply(unsigned a, unsigned b, unsigned c, unsigned d) {
    return uint16_t((a + b + c + d + 2) >> 2);
  }
};

struct FloatAverage {
  using Channel = float;
  static float apply(float a, float b, float c, float d) {
    return float((double(b) + double(c) + double(d) + double(a)) * 0.25);
  }
};

// Red bits 11-15, green 5-10, blue 0-4; each field averaged with the
// remainder dropped.
struct Rgb565Average {
  using Channel = uint16_t;
  static uint16_t apply(unsigned a, unsigned b, unsigned c, unsigned d) {
    auto field = [&](int shift, unsigned mask) {
      unsigned sum = ((a >> shift) & mask) + ((b >> shift) & mask) + ((c >> shift) & mask) +
                     ((d >> shift) & mask);
      return (sum / 4) << shift;
    };
    return uint16_t(field(0, 31) | field(5, 63) | field(11, 31));
  }
};

// One 2D level from the one above it, channel by channel.
template <typename Average>
void boxLevel(const unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int dstWidth,
              int dstHeight, int channels) {
  using T = typename Average::Channel;
  const size_t pixelBytes = sizeof(T) * size_t(channels);
  const size_t right = srcWidth > 1 ? pixelBytes : 0;
  const size_t down = srcHeight > 1 ? pixelBytes * size_t(srcWidth) : 0;
  for (int y = 0; y < dstHeight; ++y) {
    for (int x = 0; x < dstWidth; ++x) {
      const unsigned char* a = src + (size_t(2 * y) * size_t(srcWidth) + size_t(2 * x)) * pixelBytes;
      for (int c = 0; c < channels; ++c) {
        size_t o = sizeof(T) * size_t(c);
        T value = Average::apply(load<T>(a + o), load<T>(a + right + o), load<T>(a + down + o),
                                 load<T>(a + right + down + o));
        store(dst, value);
        dst += sizeof(T);
      }
    }
  }
}

template <typename Average>
void buildChain(ImageBuffer& image, int channels) {
  for (int level = 1; level < image.mipLevelCount; ++level) {
    boxLevel<Average>(image.getLevelPixels(level - 1), image.getWidth(level - 1), image.getHeight(level - 1),
                      image.getLevelPixels(level), image.getWidth(level), image.getHeight(level), channels);
  }
}

}  // namespace

bool ImageBuffer::buildMipmaps() {
  const bool bytes = isEightBitFormat(format);
  const bool words = isWordFormat(format);
  const bool floats = isFloatFormat(format);
  if (!(bytes || words || floats || format == FORMAT_RGB565) || !pixels) return false;
  if (!reserveFullChain(*this, 1)) return false;
  if (bytes) buildChain<ByteAverage>(*this, channelCount(format));
  if (words) buildChain<WordAverage>(*this, channelCount(format));
  if (floats) buildChain<FloatAverage>(*this, channelCount(format));
  if (format == FORMAT_RGB565) buildChain<Rgb565Average>(*this, 1);
  return true;
}

bool VolumeBuffer::buildMipmaps() {
  if (!isEightBitFormat(format) || !pixels || !reserveFullChain(*this, depth)) return false;
  const int channels = channelCount(format);
  for (int level = 1; level < mipLevelCount; ++level) {
    const unsigned char* src = getLevelPixels(level - 1);
    unsigned char* dst = getLevelPixels(level);
    const int sw = getWidth(level - 1), sh = getHeight(level - 1), sd = getDepth(level - 1);
    const size_t dx = sw > 1 ? size_t(channels) : 0;
    const size_t dy = sh > 1 ? size_t(sw) * channels : 0;
    const size_t dz = sd > 1 ? size_t(sw) * sh * channels : 0;
    for (int z = 0; z < getDepth(level); ++z) {
      for (int y = 0; y < getHeight(level); ++y) {
        for (int x = 0; x < getWidth(level); ++x) {
          // An axis of size 1 has only index 0 in both levels.
          const unsigned char* a = src + ((2 * size_t(z) * sh + 2 * size_t(y)) * sw + 2 * size_t(x)) * channels;
          for (int c = 0; c < channels; ++c, ++a) {
            unsigned sum = a[0] + a[dx] + a[dy] + a[dx + dy] + a[dz] + a[dz + dx] + a[dz + dy] + a[dz + dx + dy];
            *dst++ = uint8_t((sum + 4) >> 3);
          }
        }
      }
    }
  }
  return true;
}
