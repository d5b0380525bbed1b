// The bitmap font as the renderer reads it: the 5124-byte glyph table and
// its page of white glyphs with coverage in alpha.
#include <gtest/gtest.h>

#include <cstdio>

#include "image/image_buffer.h"
#include "framework/bitmap_font.h"
#include "tools/run_tree.h"

namespace {

bool isControl(int code) { return code < 32 || (code >= 127 && code < 160); }

class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font_.load(runTreeFile("Textures/Fonts/Future.font").c_str()));
    ASSERT_TRUE(page_.load(runTreeFile("Textures/Fonts/Future.dds").c_str(), ORDER_RGB, MIPMAPS_NONE));
    ASSERT_EQ(page_.format, FORMAT_RGBA8);
    ASSERT_EQ(page_.width, 512);
    ASSERT_EQ(page_.height, 512);
  }
  // The largest alpha and smallest colour byte inside a glyph's cell.
  void inspectCell(int code, int& maxAlpha, int& minColour) const {
    const unsigned char* p = page_.getLevelPixels(0);
    maxAlpha = 0;
    minColour = 255;
    for (int y = (code / 16) * 32; y < (code / 16 + 1) * 32; ++y) {
      for (int x = (code % 16) * 32; x < (code % 16 + 1) * 32; ++x) {
        const unsigned char* t = p + (y * 512 + x) * 4;
        maxAlpha = std::max(maxAlpha, int(t[3]));
        minColour = std::min({minColour, int(t[0]), int(t[1]), int(t[2])});
      }
    }
  }
  BitmapFont font_;
  ImageBuffer page_;
};

TEST_F(FontFile, IsAHeaderAnd256Records) {
  std::FILE* f = std::fopen(runTreeFile("Textures/Fonts/Future.font").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 5124);
  std::fclose(f);
}

TEST_F(FontFile, ControlCodesHaveNoWidthAndPrintableOnesFitTheirCells) {
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = font_.glyphs[code];
    if (isControl(code)) {
      EXPECT_EQ(g.relativeWidth, 0.0f) << code;
      continue;
    }
    if (code < 127) {
      EXPECT_GT(g.relativeWidth, 0.0f) << code;
    }
    if (g.relativeWidth == 0.0f) continue;  // a Latin-1 code the font lacks
    EXPECT_LE(g.relativeWidth, 1.0f) << code;
    int column = code % 16, row = code / 16;
    float cellLeft = column / 16.0f, cellTop = row / 16.0f;
    EXPECT_FLOAT_EQ(g.texLeft, cellLeft) << code;
    EXPECT_FLOAT_EQ(g.texTop, cellTop) << code;
    EXPECT_FLOAT_EQ(g.texBottom, cellTop + 1 / 16.0f) << code;
    // The quad's width and the rectangle's width agree, so glyphs keep their shape.
    EXPECT_NEAR(g.texRight - g.texLeft, g.relativeWidth / 16.0f, 1e-6f) << code;
  }
  // Widths follow the advances.
  EXPECT_GT(font_.glyphs[int('W')].relativeWidth, font_.glyphs[int('i')].relativeWidth * 2);
  EXPECT_FLOAT_EQ(font_.glyphs[int('0')].relativeWidth, font_.glyphs[int('9')].relativeWidth);
}

TEST_F(FontFile, PageHoldsWhiteGlyphsWithCoverageInAlpha) {
  int alpha, colour;
  for (int code : {int('A'), int('g'), int('0'), int('?'), 0xE9}) {
    inspectCell(code, alpha, colour);
    EXPECT_GT(alpha, 200) << code;
    EXPECT_EQ(colour, 255) << code;
  }
  for (int code : {int(' '), 0, 10, 13, 27, 127}) {
    inspectCell(code, alpha, colour);
    EXPECT_EQ(alpha, 0) << code;
  }
}

}  // namespace
