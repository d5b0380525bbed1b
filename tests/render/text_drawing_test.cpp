// Text quads on a recording device: positions, advance, colour bytes and
// the transforms and vertex format they leave set.
#include "render/text_drawing.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

#include "support/recording_device.h"

namespace {

// The cast matters where char is signed: a code such as 0xE9 would otherwise become a negative
// index.
Glyph& glyphOf(BitmapFont& font, char c) { return font.glyphs[static_cast<unsigned char>(c)]; }

// Copies the recorded bytes into real vertices, which avoids reading a byte buffer through a
// pointer of another type. The size check ties each draw to exactly four vertices.
std::vector<TextVertex> quadOf(const RecordingDevice::UpDraw& draw) {
  std::vector<TextVertex> quad(4);
  EXPECT_EQ(draw.vertices.size(), sizeof(TextVertex) * 4);
  std::memcpy(quad.data(), draw.vertices.data(), sizeof(TextVertex) * 4);
  return quad;
}

class TextDrawingTest : public testing::Test {
 protected:
  // The last number of each glyph is its width as a factor of the character width: with 0.05, 'A'
  // advances 0.05 and 'B' 0.025. The carriage return has a glyph of zero width, and code 0xE9 is
  // wider than a normal character.
  void SetUp() override {
    glyphOf(font, 'A') = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f};
    glyphOf(font, 'B') = {0.5f, 0.6f, 0.7f, 0.8f, 0.5f};
    glyphOf(font, '\r') = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    font.glyphs[0xE9] = {0.9f, 0.9f, 1.0f, 1.0f, 2.0f};
  }
  RecordingDevice device;
  BitmapFont font;
};

// Four characters give three draws, because the line feed only moves the pen: x returns to 0.1 and
// y goes from 0.2 to 0.2 + 0.08 = 0.28.
TEST_F(TextDrawingTest, EachCharacterIsAFanAtItsPlace) {
  drawTextQuads(&device, font, "AB\nA", 0.1f, 0.2f, 0.05f, 0.08f, 1.0f, 0.5f, 0.0f);
  ASSERT_EQ(device.upDraws.size(), 3u);
  for (const auto& draw : device.upDraws) {
    EXPECT_EQ(draw.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draw.primitives, 2u);
    // Three position floats, a four-byte colour and two texture floats make 24 bytes.
    EXPECT_EQ(draw.stride, 24u);
  }
  struct Expected {
    float left, top, right;
    const Glyph& glyph;
  };
  const Expected expected[] = {
      {0.1f, 0.2f, 0.15f, glyphOf(font, 'A')},
      {0.15f, 0.2f, 0.175f, glyphOf(font, 'B')},
      {0.1f, 0.28f, 0.15f, glyphOf(font, 'A')},  // the line feed returns to x
  };
  for (int i = 0; i < 3; i++) {
    std::vector<TextVertex> q = quadOf(device.upDraws[i]);
    const Expected& e = expected[i];
    float bottom = e.top + 0.08f;
    // Corners run around the edge from the top left, as a fan needs; swapping two of them would
    // fold the quad.
    const float corners[4][4] = {{e.left, e.top, e.glyph.texLeft, e.glyph.texTop},
                                 {e.right, e.top, e.glyph.texRight, e.glyph.texTop},
                                 {e.right, bottom, e.glyph.texRight, e.glyph.texBottom},
                                 {e.left, bottom, e.glyph.texLeft, e.glyph.texBottom}};
    for (int v = 0; v < 4; v++) {
      EXPECT_FLOAT_EQ(q[v].x, corners[v][0]) << i << "/" << v;
      EXPECT_FLOAT_EQ(q[v].y, corners[v][1]) << i << "/" << v;
      EXPECT_EQ(q[v].z, 0.0f);
      EXPECT_EQ(q[v].u, corners[v][2]) << i << "/" << v;
      EXPECT_EQ(q[v].v, corners[v][3]) << i << "/" << v;
      // Red 255, green 127 (0.5 * 255 truncated), blue 0, alpha 0.
      EXPECT_EQ(q[v].color, 0x00FF7F00u);
    }
  }
  // One call for all three quads: the format is set once per text, not once per character.
  EXPECT_EQ(device.callsTo("SetFVF"), std::vector<std::string>{call("SetFVF", 0x142)});
}

TEST_F(TextDrawingTest, ZeroWidthAndHighCodesAreDrawnWithTheirOwnGlyphs) {
  // Unlike the line feed, '\r' is drawn as a character and starts no new line. The blue value
  // 0.999 gives 254.745, which is truncated to 254.
  drawTextQuads(&device, font, "A\r\xE9", 0.0f, 0.0f, 0.1f, 0.1f, 0.2f, 1.0f, 0.999f);
  ASSERT_EQ(device.upDraws.size(), 3u);
  std::vector<TextVertex> carriage = quadOf(device.upDraws[1]);
  EXPECT_FLOAT_EQ(carriage[0].x, 0.1f);
  EXPECT_FLOAT_EQ(carriage[1].x, 0.1f);  // no width, no advance
  std::vector<TextVertex> high = quadOf(device.upDraws[2]);
  EXPECT_FLOAT_EQ(high[0].x, 0.1f);
  EXPECT_FLOAT_EQ(high[1].x, 0.3f);  // code 233's own width of 2
  EXPECT_EQ(high[0].u, 0.9f);
  EXPECT_EQ(high[0].color, (51u << 16) | (255u << 8) | 254u);
}

TEST_F(TextDrawingTest, ColourBytesStayInTheirChannels) {
  EXPECT_EQ(textColor(1.0f, 0.5f, 0.0f), 0x00FF7F00u);
  // Values outside 0 to 1 are clamped and not a number becomes 0, so no channel spills into its
  // neighbour.
  EXPECT_EQ(textColor(2.0f, -1.0f, std::nanf("")), 0x00FF0000u);
}

TEST_F(TextDrawingTest, TransformsMapTheClientAreaOntoTheUnitSquare) {
  // Even an empty text sets the transforms, which lets the matrices be checked without any draw.
  drawTextQuads(&device, font, "", 0.0f, 0.0f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(device.upDraws.empty());
  const D3DMATRIX& view = device.transforms[D3DTS_VIEW];
  for (int r = 0; r < 4; r++) {
    for (int c = 0; c < 4; c++) EXPECT_EQ(view.m[r][c], r == c ? 1.0f : 0.0f);
  }
  // Row vectors times the projection: (0, 0) is the top-left corner
  // (-1, 1) and (1, 1) the bottom-right corner (1, -1).
  const D3DMATRIX& p = device.transforms[D3DTS_PROJECTION];
  // The z row is left out because text lies at z = 0, and the last row is added whole because w is
  // 1.
  auto project = [&](float x, float y, int column) {
    return x * p.m[0][column] + y * p.m[1][column] + p.m[3][column];
  };
  EXPECT_FLOAT_EQ(project(0, 0, 0), -1.0f);
  EXPECT_FLOAT_EQ(project(0, 0, 1), 1.0f);
  EXPECT_FLOAT_EQ(project(1, 1, 0), 1.0f);
  EXPECT_FLOAT_EQ(project(1, 1, 1), -1.0f);
  // The world transform is not touched, so whatever the caller had set there still applies.
  EXPECT_EQ(device.transforms.count(D3DTS_WORLD), 0u);
}

}  // namespace
