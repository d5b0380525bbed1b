// A plain DXT1/DXT5 block decoder for the tests, to compare compressed
// images with ImageMagick's decoding of the same file.
#pragma once

#include <cstdint>
#include <vector>

namespace blocks {

// Copies the top bits of each channel into the low bits it lacks, so the full range is reached:
// red 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255, and 0 stays 0.
inline void colour565(uint16_t c, int out[3]) {
  int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

// Decodes one level of width x height into RGBA rows.
inline std::vector<unsigned char> decode(const unsigned char* data, int width, int height, bool dxt5) {
  std::vector<unsigned char> rgba(size_t(width) * height * 4);
  // Rounds up, so a width of 5 takes 2 blocks and a 1x1 level still takes one.
  const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  for (int by = 0; by < blocksHigh; ++by) {
    for (int bx = 0; bx < blocksWide; ++bx) {
      const unsigned char* block = data + size_t(by * blocksWide + bx) * (dxt5 ? 16 : 8);
      int alpha[8] = {255, 255, 255, 255, 255, 255, 255, 255};
      uint64_t alphaBits = 0;
      if (dxt5) {
        alpha[0] = block[0], alpha[1] = block[1];
        for (int i = 2; i < 8; ++i) {
          // The order of the two end values picks the mode: first larger gives six steps between
          // them (255 and 0 give 218 at index 2), otherwise four steps, then fixed 0 and 255.
          if (alpha[0] > alpha[1]) alpha[i] = ((8 - i) * alpha[0] + (i - 1) * alpha[1]) / 7;
          else alpha[i] = i < 6 ? ((6 - i) * alpha[0] + (i - 1) * alpha[1]) / 5 : (i == 6 ? 0 : 255);
        }
        for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(block[2 + i]) << (8 * i);
        // The colour half of a DXT5 block is laid out like a whole DXT1 block, so the code below
        // serves both.
        block += 8;
      }
      uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
      int colours[4][4];
      colour565(c0, colours[0]);
      colour565(c1, colours[1]);
      colours[0][3] = colours[1][3] = colours[2][3] = colours[3][3] = 255;
      for (int k = 0; k < 3; ++k) {
        // The packed 16-bit values are compared, not the expanded channels. DXT5 takes the
        // four-colour mode whatever their order.
        if (c0 > c1 || dxt5) {
          colours[2][k] = (2 * colours[0][k] + colours[1][k]) / 3;
          colours[3][k] = (colours[0][k] + 2 * colours[1][k]) / 3;
        } else {
          colours[2][k] = (colours[0][k] + colours[1][k]) / 2;
          colours[3][k] = 0;
        }
      }
      // In the three-colour mode index 3 is transparent black.
      if (!(c0 > c1 || dxt5)) colours[3][3] = 0;
      // The top byte is widened before its shift, as an int shifted by 24 could run into the sign
      // bit.
      uint32_t indices = uint32_t(block[4] | block[5] << 8 | block[6] << 16) | uint32_t(block[7]) << 24;
      for (int py = 0; py < 4; ++py) {
        for (int px = 0; px < 4; ++px) {
          int x = bx * 4 + px, y = by * 4 + py;
          // Blocks at the right and bottom edges may reach past the image; those texels are
          // dropped.
          if (x >= width || y >= height) continue;
          int i = py * 4 + px;
          // Texel 5, second in the second row, takes bits 10 and 11 here and bits 15 to 17 of the
          // alpha indices.
          const int* c = colours[(indices >> (2 * i)) & 3];
          unsigned char* out = &rgba[(size_t(y) * width + x) * 4];
          out[0] = uint8_t(c[0]), out[1] = uint8_t(c[1]), out[2] = uint8_t(c[2]);
          out[3] = uint8_t(dxt5 ? alpha[(alphaBits >> (3 * i)) & 7] : c[3]);
        }
      }
    }
  }
  return rgba;
}

}  // namespace blocks
