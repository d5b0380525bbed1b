// Bakes a TrueType font into the demo's bitmap font: a 512 x 512 page of
// 16 x 16 cells, one per character code, white with the glyph's coverage in
// alpha, and a table of 256 glyph records (texture rectangle and width
// relative to the cell). Codes 0-31 and 127-159 (control characters) and
// codes the font does not have get a zero record. Codes 160-255 are the
// Latin-1 characters of the same Unicode values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/bitmap_font.h"

struct BakedFont {
  static constexpr int kPageSize = 512;
  static constexpr int kCellSize = kPageSize / 16;
  Glyph glyphs[256] = {};
  std::vector<uint8_t> rgba;  // kPageSize^2 * 4, rows top to bottom
};

// False (with a message on standard error) when the font cannot be read.
bool bakeFont(const std::string& ttfPath, BakedFont& out);

// The bytes of a .font file: a header word, then the 256 records as
// little-endian 32-bit floats.
std::vector<uint8_t> encodeFontFile(const BakedFont& font);
