#include "platform/d3d9/block_decode.h"

#include <cstdint>
#include <cstring>

namespace d3d9gl {
namespace {

struct Rgb {
  int r, g, b;
};

// A 5:6:5 colour with each channel's bits repeated into the low bits, so
// that 0 and the largest value map to 0 and 255.
Rgb expand565(unsigned c) {
  const int r = static_cast<int>((c >> 11) & 31), g = static_cast<int>((c >> 5) & 63),
            b = static_cast<int>(c & 31);
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// A step of `weight` / 256 from a towards b, rounded down: the driver's
// own interpolation, whose weights are i * 255 / n for the i-th of n steps.
int towards(int a, int b, int weight) { return a + (((b - a) * weight) >> 8); }

unsigned read16(const BYTE* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

// The 16 texels of a colour block. Without `alphaAllowed` (DXT3, DXT5) the
// block always has four colours; DXT1's blocks whose first colour is not
// larger have three and a transparent black.
void decodeColors(const BYTE* block, bool alphaAllowed, BYTE texels[16][4]) {
  const unsigned c0 = read16(block), c1 = read16(block + 2);
  const Rgb a = expand565(c0), b = expand565(c1);
  BYTE palette[4][4];
  auto set = [&](int i, int r, int g, int bl, int alpha) {
    palette[i][0] = static_cast<BYTE>(r);
    palette[i][1] = static_cast<BYTE>(g);
    palette[i][2] = static_cast<BYTE>(bl);
    palette[i][3] = static_cast<BYTE>(alpha);
  };
  set(0, a.r, a.g, a.b, 255);
  set(1, b.r, b.g, b.b, 255);
  if (c0 > c1 || !alphaAllowed) {
    set(2, towards(a.r, b.r, 85), towards(a.g, b.g, 85), towards(a.b, b.b, 85), 255);
    set(3, towards(a.r, b.r, 170), towards(a.g, b.g, 170), towards(a.b, b.b, 170), 255);
  } else {
    // The middle colour is rounded up.
    set(2, (a.r + b.r + 1) >> 1, (a.g + b.g + 1) >> 1, (a.b + b.b + 1) >> 1, 255);
    set(3, 0, 0, 0, 0);
  }
  const std::uint32_t bits = static_cast<std::uint32_t>(read16(block + 4)) |
                             static_cast<std::uint32_t>(read16(block + 6)) << 16;
  for (int i = 0; i < 16; i++) std::memcpy(texels[i], palette[(bits >> (2 * i)) & 3], 4);
}

// DXT3: four bits of alpha per texel.
void decodeExplicitAlpha(const BYTE* block, BYTE texels[16][4]) {
  for (int i = 0; i < 16; i++) {
    const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
    texels[i][3] = static_cast<BYTE>(nibble * 17);
  }
}

// DXT5: two alphas and eight (or six, with 0 and 255) between them.
void decodeInterpolatedAlpha(const BYTE* block, BYTE texels[16][4]) {
  const int a0 = block[0], a1 = block[1];
  int palette[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i < 7; i++) palette[i + 1] = towards(a0, a1, i * 255 / 7);
  } else {
    for (int i = 1; i < 5; i++) palette[i + 1] = towards(a0, a1, i * 255 / 5);
    palette[6] = 0;
    palette[7] = 255;
  }
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; i++) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; i++) texels[i][3] = static_cast<BYTE>(palette[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool isBlockFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

void decodeBlockLevel(D3DFORMAT format, const BYTE* blocks, UINT width, UINT height, BYTE* rgba) {
  const bool dxt1 = format == D3DFMT_DXT1;
  const bool explicitAlpha = format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
  const std::size_t blockBytes = dxt1 ? 8 : 16;
  const UINT columns = (width + 3) / 4, rows = (height + 3) / 4;
  for (UINT by = 0; by < rows; by++) {
    for (UINT bx = 0; bx < columns; bx++) {
      const BYTE* block = blocks + (static_cast<std::size_t>(by) * columns + bx) * blockBytes;
      BYTE texels[16][4];
      if (dxt1) {
        decodeColors(block, true, texels);
      } else {
        decodeColors(block + 8, false, texels);
        if (explicitAlpha) decodeExplicitAlpha(block, texels);
        else decodeInterpolatedAlpha(block, texels);
      }
      for (UINT y = 0; y < 4 && by * 4 + y < height; y++)
        for (UINT x = 0; x < 4 && bx * 4 + x < width; x++)
          std::memcpy(rgba + ((static_cast<std::size_t>(by) * 4 + y) * width + bx * 4 + x) * 4,
                      texels[y * 4 + x], 4);
    }
  }
}

}  // namespace d3d9gl
