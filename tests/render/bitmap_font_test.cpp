/*
 * Loads fonts from files the tests write themselves and checks which glyphs change, then checks
 * how text widths add up. A file is a 4-byte header and 256 records of five floats: four texture
 * coordinates, then the relative width. Values are derived from the glyph code, so a record read
 * into the wrong glyph shows up.
 */
#include "framework/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_bytes.h"

namespace {

// Plain char may be signed, so without the cast '\xE9' would index the table at -23.
Glyph& glyphOf(BitmapFont& font, char c) { return font.glyphs[static_cast<unsigned char>(c)]; }

// A .font file whose glyph c has width c / 100 and texture rectangle
// (c, c + 1, c + 2, c + 3) / 1000.
FileBytes fontBytes(std::uint32_t header) {
  FileBytes bytes;
  bytes.u32(header);
  for (int c = 0; c < 256; c++) {
    bytes.f32(c / 1000.0f).f32((c + 1) / 1000.0f).f32((c + 2) / 1000.0f).f32((c + 3) / 1000.0f);
    bytes.f32(c / 100.0f);
  }
  return bytes;
}

TEST(BitmapFont, LoadsAllGlyphsWhateverTheHeader) {
  for (std::uint32_t header : {0u, 0xFFFFFFFFu}) {
    std::string path = testFilePath(".font");
    FileBytes bytes = fontBytes(header);
    // 4 + 256 * 20 = 5124 bytes.
    ASSERT_EQ(bytes.bytes.size(), 5124u);
    bytes.write(path);
    BitmapFont font;
    ASSERT_TRUE(font.load(path.c_str()));
    for (int c = 0; c < 256; c++) {
      EXPECT_FLOAT_EQ(font.glyphs[c].relativeWidth, c / 100.0f);
      EXPECT_FLOAT_EQ(font.glyphs[c].texBottom, (c + 3) / 1000.0f);
    }
    std::remove(path.c_str());
  }
}

TEST(BitmapFont, ShortFileKeepsTheGlyphsItDoesNotReach) {
  std::string path = testFilePath(".font");
  // The header, two whole records and half of a third.
  fontBytes(0).write(path, 4 + 2 * 20 + 10);
  BitmapFont font;
  // Half of record 2 is in the file, yet the glyph must keep both old values: a partly read record
  // is dropped whole.
  font.glyphs[2].relativeWidth = 7.0f;
  font.glyphs[2].texLeft = 7.0f;
  font.glyphs[255].relativeWidth = 9.0f;
  ASSERT_TRUE(font.load(path.c_str()));
  EXPECT_FLOAT_EQ(font.glyphs[1].relativeWidth, 0.01f);
  EXPECT_FLOAT_EQ(font.glyphs[2].texLeft, 7.0f);
  EXPECT_FLOAT_EQ(font.glyphs[2].relativeWidth, 7.0f);
  EXPECT_FLOAT_EQ(font.glyphs[255].relativeWidth, 9.0f);
  std::remove(path.c_str());
}

TEST(BitmapFont, MissingFileFailsAndChangesNothing) {
  BitmapFont font;
  glyphOf(font, 'a').relativeWidth = 3.0f;
  EXPECT_FALSE(font.load("no-such-directory/none.font"));
  EXPECT_FLOAT_EQ(glyphOf(font, 'a').relativeWidth, 3.0f);
}

TEST(BitmapFont, TextWidthSumsTheMeasuredBytes) {
  BitmapFont font;
  glyphOf(font, 'a').relativeWidth = 0.5f;
  glyphOf(font, 'b').relativeWidth = 0.25f;
  glyphOf(font, 'c').relativeWidth = 4.0f;
  glyphOf(font, '\n').relativeWidth = 2.0f;
  font.glyphs[0xE9].relativeWidth = 8.0f;
  struct Case {
    const char* text;
    int length;
    float width;
  };
  // Length -1 measures up to the terminator, while 2 stops "abc" before the 4.0 of c. A newline
  // counts like any other glyph: 0.5 + 2.0 + 0.25 = 2.75.
  const Case cases[] = {
      {"ab", -1, 0.75f},   {"abc", 2, 0.75f},  {"", -1, 0.0f},    {"abc", 0, 0.0f},
      {"a\nb", -1, 2.75f}, {"\xE9", -1, 8.0f}, {"ab", 10, 0.75f},  // stops at the terminator
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(font.getTextWidth(c.text, c.length), c.width) << c.text << " " << c.length;
  }
  EXPECT_FLOAT_EQ(font.getGlyph('\xE9').relativeWidth, 8.0f);  // unsigned code, not -23
}

}  // namespace
