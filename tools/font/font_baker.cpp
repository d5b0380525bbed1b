/*
 * Renders a font's characters with FreeType into one texture page, fills a record per character
 * code and serialises those records. Baking fixes one baseline for the whole page first, so glyphs
 * in different cells line up. A code without a usable glyph is skipped, and its record keeps the
 * zeros written at the start.
 */
#include "tools/font/font_baker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Pixel size of the em: ascender and descender of the bundled sans fonts
// fit a 32-pixel cell with a pixel to spare above and below.
constexpr int kPixelSize = 25;
constexpr uint32_t kFontFileHeader = 256;  // the glyph count; readers skip it

bool isControl(int code) { return code < 32 || (code >= 127 && code < 160); }

class FreeTypeFace {
 public:
  // The face goes first, since closing the library also destroys the faces still open in it. The
  // checks cover an open that failed halfway.
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  bool open(const std::string& path) {
    if (FT_Init_FreeType(&library_) != 0) return false;
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) return false;
    return FT_Set_Pixel_Sizes(face_, 0, kPixelSize) == 0;
  }
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

bool bakeFont(const std::string& ttfPath, BakedFont& out) {
  FreeTypeFace face;
  if (!face.open(ttfPath)) {
    std::fprintf(stderr, "make_font: cannot read the font \"%s\"\n", ttfPath.c_str());
    return false;
  }
  FT_Face f = face.get();
  const int page = BakedFont::kPageSize, cell = BakedFont::kCellSize;
  out.rgba.assign(size_t(page) * page * 4, 0);
  // Texels without ink are white too, with alpha 0, so filtering at a glyph's edge blends coverage
  // and not colour.
  for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
  std::memset(out.glyphs, 0, sizeof out.glyphs);

  // Baseline so that the tallest ascender just fits in the cell.
  int ascender = int(f->size->metrics.ascender >> 6);
  // FreeType gives these metrics in 1/64 pixel, with the descender negative below the baseline;
  // the sign is flipped to get a depth.
  int descender = int(-(f->size->metrics.descender >> 6));
  // With ascender 24 and descender 6 in a 32-pixel cell both terms give 25; a deeper descender
  // lifts the baseline.
  int baseline = std::min(cell - 1 - descender, ascender + 1);

  for (int code = 0; code < 256; ++code) {
    if (isControl(code)) continue;
    FT_UInt index = FT_Get_Char_Index(f, FT_ULong(code));
    if (index == 0) continue;
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
    FT_GlyphSlot g = f->glyph;
    int advance = int((g->advance.x + 32) >> 6);
    advance = std::clamp(advance, 1, cell);
    // Code 65 lands in column 1, row 4, so its cell starts at (32, 128).
    int cellX = (code % 16) * cell, cellY = (code / 16) * cell;
    // Glyphs whose ink starts left of the pen are moved right into the cell.
    int penX = std::max(0, -g->bitmap_left);
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      int y = baseline - g->bitmap_top + int(row);
      if (y < 0 || y >= cell) continue;
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = penX + g->bitmap_left + int(col);
        if (x < 0 || x >= cell) continue;
        uint8_t coverage = bm.buffer[size_t(row) * size_t(std::abs(bm.pitch)) + col];
        size_t i = (size_t(cellY + y) * page + size_t(cellX + x)) * 4;
        out.rgba[i + 3] = std::max(out.rgba[i + 3], coverage);
      }
    }
    Glyph& glyph = out.glyphs[code];
    glyph.texLeft = float(cellX) / page;
    glyph.texTop = float(cellY) / page;
    // The rectangle ends at the advance, not at the cell's edge, so it matches relativeWidth.
    glyph.texRight = float(cellX + advance) / page;
    glyph.texBottom = float(cellY + cell) / page;
    glyph.relativeWidth = float(advance) / cell;
  }
  return true;
}

std::vector<uint8_t> encodeFontFile(const BakedFont& font) {
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v) {
    // Low byte first whatever the host's order; the whole file is 4 + 256 * 5 * 4 = 5124 bytes.
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  put(kFontFileHeader);
  for (const Glyph& g : font.glyphs) {
    for (float v : {g.texLeft, g.texTop, g.texRight, g.texBottom, g.relativeWidth}) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      put(bits);
    }
  }
  return bytes;
}
