// The DDS header as this library reads and writes it: a 4-byte magic and a
// 124-byte header of little-endian 32-bit fields, then every mip level back
// to back, level 0 first.
#pragma once

#include <cstdint>

namespace dds {

constexpr int kHeaderBytes = 128;        // magic included
constexpr uint32_t kMagic = 0x20534444;  // "DDS "

// Byte offsets from the start of the file.
constexpr int kOffsetMagic = 0;
constexpr int kOffsetHeaderSize = 4;
constexpr int kOffsetFlags = 8;
constexpr int kOffsetHeight = 12;
constexpr int kOffsetWidth = 16;
constexpr int kOffsetPitchOrLinearSize = 20;
constexpr int kOffsetDepth = 24;
constexpr int kOffsetMipMapCount = 28;
constexpr int kOffsetPixelFormatSize = 76;
constexpr int kOffsetPixelFormatFlags = 80;
constexpr int kOffsetFourCC = 84;
constexpr int kOffsetBitCount = 88;
constexpr int kOffsetRedMask = 92;
constexpr int kOffsetGreenMask = 96;
constexpr int kOffsetBlueMask = 100;
constexpr int kOffsetAlphaMask = 104;
constexpr int kOffsetCaps1 = 108;
constexpr int kOffsetCaps2 = 112;

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;

// Header flags.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
constexpr uint32_t kImageFlags = 0x000A1007;
// Pixel-format flags.
constexpr uint32_t DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000;
// Caps.
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t kImageCaps = 0x00401008;

constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

}  // namespace dds
