/*
 * Halves an RGBA image down to one texel, then compresses each level and appends it to a
 * hand-written DDS header. The levels must come largest first, because the encoder gets their
 * sizes by halving the given size and not from the data.
 */
#include "tools/common/dxt_dds.h"

#include <squish.h>

#include <cassert>

namespace {

// DDS header fields that a DXT1 file with a mip chain needs.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFlags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000;  // caps, height,
    // width, pixel format, mip-map count, linear size
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kPixelFormatFourCC = 0x4;
constexpr uint32_t kFourCCDxt1 = 0x31545844;         // "DXT1"
constexpr uint32_t kCaps = 0x8 | 0x1000 | 0x400000;  // complex, texture, mip-map

// Writes the lowest byte first whatever the host's byte order, into bytes that must already exist
// in out.
void put32(std::vector<uint8_t>& out, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<std::vector<uint8_t>> buildRgbaMipChain(const std::vector<uint8_t>& rgba, int size) {
  assert(size > 0 && (size & (size - 1)) == 0);
  assert(rgba.size() == size_t(size) * size * 4);
  std::vector<std::vector<uint8_t>> levels{rgba};
  for (int s = size; s > 1; s /= 2) {
    // This refers into levels, so the new level is built apart and pushed only once src is no
    // longer needed.
    const std::vector<uint8_t>& src = levels.back();
    int d = s / 2;
    std::vector<uint8_t> dst(size_t(d) * d * 4);
    for (int y = 0; y < d; ++y) {
      for (int x = 0; x < d; ++x) {
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int sx, int sy) { return int(src[(size_t(sy) * s + sx) * 4 + c]); };
          int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
          // Adding 2 rounds to nearest: 1, 2, 2 and 2 sum to 7, and (7 + 2) >> 2 is 2.
          dst[(size_t(y) * d + x) * 4 + c] = uint8_t((sum + 2) >> 2);
        }
      }
    }
    levels.push_back(std::move(dst));
  }
  return levels;
}

std::vector<uint8_t> encodeDxt1Dds(const std::vector<std::vector<uint8_t>>& levels, int size) {
  // 4 bytes of magic and 124 of header; fields not set below stay 0.
  std::vector<uint8_t> out(128, 0);
  put32(out, 0, kMagic);
  put32(out, 4, kHeaderSize);
  put32(out, 8, kFlags);
  put32(out, 12, uint32_t(size));
  put32(out, 16, uint32_t(size));
  // This is the size of the top level alone: 512 x 512 takes 128 * 128 blocks of 8 bytes, 131072
  // in all.
  put32(out, 20, uint32_t(squish::GetStorageRequirements(size, size, squish::kDxt1)));
  put32(out, 28, uint32_t(levels.size()));
  put32(out, 76, kPixelFormatSize);
  put32(out, 80, kPixelFormatFourCC);
  put32(out, 84, kFourCCDxt1);
  put32(out, 108, kCaps);
  int s = size;
  for (const std::vector<uint8_t>& level : levels) {
    size_t offset = out.size();
    // Grow first, as resizing may move the buffer that CompressImage writes into. Levels of 2 x 2
    // and 1 x 1 still take a whole 8-byte block.
    out.resize(offset + size_t(squish::GetStorageRequirements(s, s, squish::kDxt1)));
    squish::CompressImage(level.data(), s, s, out.data() + offset, squish::kDxt1 | squish::kColourClusterFit);
    s = s > 1 ? s / 2 : 1;
  }
  return out;
}
