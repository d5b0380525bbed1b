/*
 * Checks pixel conversion, resizing, normal map generation and grayscale reduction on small
 * hand-made images whose results can be worked out on paper. A typical test lays raw bytes, words
 * or floats into an ImageBuffer with setPixels, runs one operation that rewrites the buffer, then
 * reads format, size and pixels back from the same object. Expected values pin the exact rounding
 * of the integer and single-precision arithmetic, so a change that looks equally accurate can
 * still fail. Refusal tests compare the pixel pointer as well as the contents, because a refused
 * operation has to leave the image as it was. The resize tests share one helper, and the cubic
 * blend is checked against an independent polynomial.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image_test_support.h"

namespace {

// Copies the bytes out with memcpy instead of casting the byte pointer to float. The caller has to
// ask for no more floats than the image holds.
std::vector<float> floatsOf(const ImageBuffer& image, size_t count) {
  std::vector<float> values(count);
  memcpy(values.data(), image.pixels, count * 4);
  return values;
}

// ---- convert

TEST(Convert, GrayWeightsOfPureRed) {
  // Red of 255 becomes 76 here, while toGrayscale gives 77 for the same pixel. The two gray paths
  // round differently and cannot stand in for each other.
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({255, 0, 0}), 1, 1, FORMAT_RGB8, true, false);
  ASSERT_TRUE(image.convert(FORMAT_I8));
  EXPECT_EQ(image.format, FORMAT_I8);
  EXPECT_EQ(image.pixels[0], 76);
}

// The vectors are compared exactly, so the last bit of the scale counts: 128 / 255 has to land on
// the float 0.501960814. The source has no alpha, and the missing channel is filled with 1.0.
TEST(Convert, EightBitToFloatUsesTheSinglePrecisionScale) {
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({255, 128, 0}), 1, 1, FORMAT_RGB8, true, false);
  ASSERT_TRUE(image.convert(FORMAT_RGBA32F));
  std::vector<float> expected = {1.0f, 0.501960814f, 0.0f, 1.0f};
  EXPECT_EQ(floatsOf(image, 4), expected);
}

// Going back to bytes truncates, so a scaled value that fell just below its integer would come
// back one too low. All 256 byte values are tried because such a slip may touch only a few of
// them.
TEST(Convert, EveryByteSurvivesARoundTripThroughFloats) {
  std::vector<uint8_t> bytes(256 * 3);
  for (int i = 0; i < 256; ++i) bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = uint8_t(i);
  ImageBuffer image;
  image.setPixels(blockOf(bytes), 256, 1, FORMAT_RGB8, true, false);
  ASSERT_TRUE(image.convert(FORMAT_RGB32F));
  ASSERT_TRUE(image.convert(FORMAT_RGBA8));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(image.pixels[4 * i], i);
    EXPECT_EQ(image.pixels[4 * i + 3], 255);
  }
}

TEST(Convert, PairsOfFormats) {
  struct Row {
    const char* what;
    int from, to;
    std::vector<uint8_t> in, out;  // float data as bytes is avoided: 8-bit ends only
  };
  const Row rows[] = {
      {"gray spreads to colour", FORMAT_I8, FORMAT_RGBA8, {9, 200}, {9, 9, 9, 255, 200, 200, 200, 255}},
      {"rgb gains opaque alpha", FORMAT_RGB8, FORMAT_RGBA8, {1, 2, 3}, {1, 2, 3, 255}},
      {"rgba drops alpha", FORMAT_RGBA8, FORMAT_RGB8, {1, 2, 3, 4}, {1, 2, 3}},
      {"gray of white", FORMAT_RGBA8, FORMAT_I8, {255, 255, 255, 0}, {255}},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    // Derives the width from the data: 8 bytes of a 4-channel format make 2 pixels, and the two
    // gray bytes {9, 200} also make 2. The input of a row must therefore hold whole pixels.
    int pixels = int(row.in.size()) / channelCount(row.from);
    image.setPixels(blockOf(row.in), pixels, 1, row.from, true, false);
    ASSERT_TRUE(image.convert(row.to)) << row.what;
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + row.out.size()), row.out) << row.what;
  }
}

// Covers each way a float can miss the byte range: -3 clamps to 0, 7 clamps to 255, and 0.5 gives
// 127.5, which truncates to 127. Not-a-number needs its own rule because ordinary comparisons with
// it are false and converting it to an integer is undefined in C++.
TEST(Convert, FloatsAreClampedAndNotANumberIsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ImageBuffer image;
  image.setPixels(blockOf<float>({-3.0f, 0.5f, 7.0f, nan}), 1, 1, FORMAT_RGBA32F, true, false);
  ASSERT_TRUE(image.convert(FORMAT_RGBA8));
  const unsigned char expected[] = {0, 127, 255, 0};
  EXPECT_EQ(0, memcmp(image.pixels, expected, 4));
}

// A missing colour channel is filled with 0 but a missing alpha with 255, so the pixel stays
// opaque.
TEST(Convert, TwoChannelSourceHasNoBlue) {
  ImageBuffer image;
  image.setPixels(blockOf<float>({1.0f, 0.5f}), 1, 1, FORMAT_RG32F, true, false);
  ASSERT_TRUE(image.convert(FORMAT_RGBA8));
  const unsigned char expected[] = {255, 127, 0, 255};
  EXPECT_EQ(0, memcmp(image.pixels, expected, 4));
}

// Level 0 takes 2 * 2 * 3 = 12 bytes and the 1 x 1 level the last three, 13, 14 and 15. With four
// bytes per pixel level 1 starts at byte 16 instead of 12, so both the data and the level offsets
// have to follow the new format.
TEST(Convert, EveryLevelIsConverted) {
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 2, 2, FORMAT_RGB8, true,
                  true);
  ASSERT_TRUE(image.convert(FORMAT_RGBA8));
  EXPECT_EQ(image.mipLevelCount, 2);
  const unsigned char level1[] = {13, 14, 15, 255};
  EXPECT_EQ(0, memcmp(image.getLevelPixels(1), level1, 4));
}

// Converting to the current format succeeds without replacing the block, which the pointer
// comparison shows. A refused target must keep both the block and the format, since a changed
// format over old pixels would make later reads use the wrong pixel size.
TEST(Convert, SameFormatIsANoOpAndOthersAreRefused) {
  ImageBuffer image;
  unsigned char* block = blockOf<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8});
  image.setPixels(block, 2, 1, FORMAT_RGBA8, true, false);
  EXPECT_TRUE(image.convert(FORMAT_RGBA8));
  EXPECT_EQ(image.pixels, block);
  for (int target : {FORMAT_RGB565, FORMAT_DXT1, FORMAT_D24, FORMAT_I16, FORMAT_RGBA16F}) {
    EXPECT_FALSE(image.convert(target)) << target;
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(image.format, FORMAT_RGBA8);
  }
  // Only the label changes, to show that a compressed source is refused as well as a compressed
  // target.
  image.format = FORMAT_DXT1;
  EXPECT_FALSE(image.convert(FORMAT_RGBA8));
}

// ---- resize

std::vector<uint8_t> resized(const std::vector<uint8_t>& pixels, int width, int height, int format, int newWidth,
                             int newHeight, ResizeFilter filter) {
  // Asks for mip levels although the tests pass the pixels of level 0 only, so resize may read
  // nothing beyond that level. A successful resize leaves a single level at the new size, and
  // exactly that many bytes are returned.
  ImageBuffer image;
  image.setPixels(blockOf(pixels), width, height, format, true, true);
  EXPECT_TRUE(image.resize(newWidth, newHeight, filter));
  EXPECT_EQ(image.mipLevelCount, 1);
  EXPECT_EQ(image.width, newWidth);
  EXPECT_EQ(image.height, newHeight);
  size_t bytes = size_t(newWidth) * newHeight * channelCount(format);
  return {image.pixels, image.pixels + bytes};
}

TEST(Resize, NearestMapsTheEndsOntoTheEnds) {
  // Destination columns 0, 1, 2 take source column 0 (j / 3), column 3 takes 1; rows alike.
  std::vector<uint8_t> out = resized({1, 2, 3, 4}, 2, 2, FORMAT_I8, 4, 4, RESIZE_NEAREST);
  // Destination rows 0 to 2 repeat source row 0, and row 3 alone reaches source row 1.
  std::vector<uint8_t> expected = {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 3, 3, 3, 4};
  EXPECT_EQ(out, expected);
}

// Positions are fixed point with 8 fraction bits, ax = j * (width - 1) * 256 / (newWidth - 1). For
// 3 to 5 columns, j = 1 gives 128, halfway between 0 and 100, hence 50. Rows and columns differ at
// the far end: the last column is hit exactly while the last row blends in 1/256 of the row above,
// so even a same-size resize can alter pixels. A target of one pixel would make the divisor zero
// and has to take the first source pixel.
TEST(Resize, BilinearPositions) {
  struct Row {
    const char* what;
    std::vector<uint8_t> in;
    int width, height, newWidth, newHeight;
    std::vector<uint8_t> out;
  };
  const Row rows[] = {
      // fx = 128 halfway: (256 * (128 * 0 + 128 * 255)) >> 16 = 127.
      {"halfway column", {0, 255}, 2, 1, 3, 1, {0, 127, 255}},
      // The last row lies 1/256 above the last source row: 255 * 255 / 256.
      {"last row", {0, 255}, 1, 2, 1, 2, {0, 254}},
      {"last column is exact", {0, 255}, 2, 1, 2, 1, {0, 255}},
      {"single row source", {10, 20, 30}, 3, 1, 3, 2, {10, 20, 30, 10, 20, 30}},
      {"to one pixel", {10, 20, 30, 40}, 2, 2, 1, 1, {10}},
      // 3 -> 5 columns: ax = j * 2 * 256 / 4 = 128 j.
      {"quarter steps", {0, 100, 200}, 3, 1, 5, 1, {0, 50, 100, 150, 200}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resized(row.in, row.width, row.height, FORMAT_I8, row.newWidth, row.newHeight, RESIZE_BILINEAR),
              row.out)
        << row.what;
  }
}

// The middle pixel averages each channel with its own neighbour: (0 + 255) / 2 = 127, (10 + 30) /
// 2 = 20, (200 + 0) / 2 = 100. A wrong channel stride would mix these.
TEST(Resize, BilinearFiltersChannelsApart) {
  std::vector<uint8_t> out = resized({0, 10, 200, 255, 30, 0}, 2, 1, FORMAT_RGB8, 3, 1, RESIZE_BILINEAR);
  std::vector<uint8_t> expected = {0, 10, 200, 127, 20, 100, 255, 30, 0};
  EXPECT_EQ(out, expected);
}

// The cubic as a polynomial in t / 128, scaled by 2^21 and floored.
int cubicByPolynomial(int p0, int p1, int p2, int p3, int t) {
  // With x = t / 128 this is p1 + x (p2 - p0) + x^2 (2 p0 - 2 p1 + p2 - p3) + x^3 (p3 - p2 + p1 -
  // p0). For 10, 20, 30, 40 at t = 64 the terms are 20 + 10 - 7.5 + 2.5 = 25. It needs 64 bits:
  // the cubic term alone can reach 127^3 * 3000, about 6.1e9, with the test values.
  int64_t scaled = int64_t(p1) * 2097152 + int64_t(t) * (p2 - p0) * 16384 +
                   int64_t(t) * t * (2 * p0 - 2 * p1 + p2 - p3) * 128 + int64_t(t) * t * t * (p3 - p2 + p1 - p0);
  // Integer division in C++ truncates toward zero, so a negative value with a remainder needs one
  // more step down. -127 / 2097152 gives 0 and becomes -1.
  int64_t floor = scaled / 2097152;
  if (scaled % 2097152 < 0) floor -= 1;
  return int(floor);
}

// At t = 0 the blend must return p1 untouched, here 99, whatever the outer samples are.
TEST(CubicBlend7, MatchesThePolynomialAndRoundsDown) {
  EXPECT_EQ(cubicBlend7(10, 20, 30, 40, 64), 25);
  EXPECT_EQ(cubicBlend7(7, 99, 3, 250, 0), 99);
  EXPECT_EQ(cubicBlend7(0, 0, 0, 1, 1), -1);  // -127 / 2^21 rounds toward minus infinity
  // Values outside 0..255 are included because a blend of bytes can itself overshoot that range.
  // Ten values in four places and five fractions give 50,000 combinations, and ASSERT stops at the
  // first mismatch instead of printing thousands.
  const int values[] = {-600, -255, -1, 0, 1, 77, 128, 255, 400, 900};
  for (int p0 : values)
    for (int p1 : values)
      for (int p2 : values)
        for (int p3 : values)
          for (int t : {0, 1, 63, 100, 127})
            ASSERT_EQ(cubicBlend7(p0, p1, p2, p3, t), cubicByPolynomial(p0, p1, p2, p3, t))
                << p0 << " " << p1 << " " << p2 << " " << p3 << " t " << t;
}

TEST(Resize, BicubicRepeatsTheEdges) {
  // 4 -> 7 columns: ax = 64 j. Column 1 samples (0), 0, 85, 170 at t = 64.
  std::vector<uint8_t> out = resized({0, 85, 170, 255}, 4, 1, FORMAT_I8, 7, 1, RESIZE_BICUBIC);
  // Even columns fall on a source pixel with t = 0 and must copy it. Column 1 works out as 42.5 -
  // 21.25 + 10.625 = 31.875, floored to 31, with the missing left sample replaced by the edge
  // pixel.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], cubicBlend7(0, 0, 85, 170, 64));
  EXPECT_EQ(out[1], 31);
  EXPECT_EQ(out[2], 85);
  EXPECT_EQ(out[3], cubicBlend7(0, 85, 170, 255, 64));
  EXPECT_EQ(out[6], 255);
}

// Column 5 lies at 5 * 64 = 320, which is source column 2 at t = 64, so it blends 0, 255, 255, 0
// to 318. Stored in a byte without a clamp that would wrap to 62. The mirrored samples give -64,
// the undershoot on the other side.
TEST(Resize, BicubicOvershootIsClamped) {
  std::vector<uint8_t> out = resized({0, 0, 255, 255, 0, 0}, 6, 1, FORMAT_I8, 11, 1, RESIZE_BICUBIC);
  EXPECT_GT(cubicBlend7(0, 255, 255, 0, 64), 255);
  EXPECT_EQ(out[5], 255);  // midway between the two 255s
  EXPECT_LT(cubicBlend7(255, 0, 0, 255, 64), 0);
}

// A one-pixel source has no neighbours to filter with, and a one-pixel target makes the newWidth -
// 1 divisor zero. All filters must still reproduce 42 exactly and pick the first pixel, 5, 6, 7,
// when shrinking to one.
TEST(Resize, TinySourcesAndTargetsStayInside) {
  for (ResizeFilter filter : {RESIZE_NEAREST, RESIZE_BILINEAR, RESIZE_BICUBIC}) {
    EXPECT_EQ(resized({42}, 1, 1, FORMAT_I8, 3, 2, filter), std::vector<uint8_t>(6, 42)) << filter;
    EXPECT_EQ(resized({5, 6, 7, 8, 9, 10}, 2, 1, FORMAT_RGB8, 1, 1, filter), (std::vector<uint8_t>{5, 6, 7}))
        << filter;
  }
}

// The 64 bytes are less than the 4 * 4 * 12 = 192 that RGB32F would need, so the refusal has to
// come before any pixel is read. The level count stays at 3 (4 x 4, 2 x 2, 1 x 1), whereas a
// successful resize would set it to 1.
TEST(Resize, RefusedFormatsChangeNothing) {
  for (int format : {FORMAT_RGB32F, FORMAT_DXT1, FORMAT_RGB565, FORMAT_I16}) {
    ImageBuffer image;
    unsigned char* block = blockOf(std::vector<uint8_t>(64, 1));
    image.setPixels(block, 4, 4, format, true, true);
    EXPECT_FALSE(image.resize(8, 8, RESIZE_BILINEAR)) << format;
    EXPECT_EQ(image.pixels, block);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.mipLevelCount, 3);
  }
}

// ---- normal maps

TEST(FastInverseSqrt, OneNewtonStepInDouble) {
  // Exact comparison of doubles pins the approximation itself: the result for 1 is about 0.9983,
  // not 1. 65536 is 2^16, so its root scales by 2^-8 and the same digits return with the exponent
  // lowered from -1 to -9.
  EXPECT_EQ(fastInverseSqrt(1.0f), 0x1.ff221d5da8c3dp-1);
  EXPECT_EQ(fastInverseSqrt(65536.0f), 0x1.ff221d5da8c3dp-9);
  EXPECT_EQ(fastInverseSqrt(130561.0f), 0x1.6aa5002bbea59p-9);
  EXPECT_EQ(fastInverseSqrt(2.5f), 0x1.434322e7de01dp-1);
}

// With equal heights both slopes are zero, which is stored as 127. Straight up comes out as 254
// and not 255.
TEST(ToNormalMap, FlatMapPointsStraightUp) {
  ImageBuffer image;
  image.setPixels(blockOf(std::vector<uint8_t>(4 * 4, 90)), 4, 4, FORMAT_I8, true, false);
  ASSERT_TRUE(image.toNormalMap(true, false));
  EXPECT_EQ(image.format, FORMAT_RGB8);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(image.pixels[3 * i], 127);
    EXPECT_EQ(image.pixels[3 * i + 1], 127);
    EXPECT_EQ(image.pixels[3 * i + 2], 254);  // t = 4073
  }
}

TEST(ToNormalMap, SlopesWrapAroundTheEdges) {
  // Column 0 holds 64, column 1 holds 10, column 2 holds 0. At column 1
  // dx = 4 * 64 - 0 = 256 and dy = 0; at column 0 the left neighbour is
  // column 2 (wrapping), so dx = 0 - 4 * 10 = -40.
  std::vector<uint8_t> heights = {64, 10, 0, 64, 10, 0, 64, 10, 0};
  ImageBuffer image;
  image.setPixels(blockOf(heights), 3, 3, FORMAT_I8, true, false);
  ASSERT_TRUE(image.toNormalMap(false, true));
  EXPECT_EQ(image.format, FORMAT_RGBA8);
  // Pixel 4 of the 3 x 3 image is row 1, column 1, at four bytes per pixel.
  const unsigned char* centre = image.pixels + 4 * 4;
  // Written Z, Y, X, height with rgbOrder false.
  EXPECT_EQ(centre[0], 217);
  EXPECT_EQ(centre[1], 127);
  EXPECT_EQ(centre[2], 217);
  EXPECT_EQ(centre[3], 10);
  const unsigned char* left = image.pixels + 3 * 4;
  EXPECT_LT(left[2], 127);  // facing away from the higher column 0 side
  EXPECT_EQ(left[3], 64);
}

// Heights above minus heights below give the Y slope, so a surface rising downwards has a negative
// one. The 256 step moves a channel by 90 around 127: 127 - 90 = 37 here, and 127 + 90 = 217 for
// the opposite sign in the test above.
TEST(ToNormalMap, VerticalSlopeAndEveryLevel) {
  // Rows 0 and 2 differ: dy at row 1 is (4 * 0) - (4 * 64) = -256.
  ImageBuffer image;
  std::vector<uint8_t> heights = {0, 0, 0, 9, 9, 9, 64, 64, 64, 33};  // 3x3 level, then 1x1
  image.setPixels(blockOf(heights), 3, 3, FORMAT_I8, true, false);
  // Set by hand, since the block already holds the 1 x 1 level as its tenth byte. In that level
  // each neighbour wraps to the pixel itself, so its normal is flat and only the height 33 carries
  // over.
  image.mipLevelCount = 2;
  ASSERT_TRUE(image.toNormalMap(true, true));
  const unsigned char* centre = image.pixels + 4 * 4;
  EXPECT_EQ(centre[0], 127);
  EXPECT_EQ(centre[1], 37);
  EXPECT_EQ(centre[2], 217);
  const unsigned char level1[] = {127, 127, 254, 33};
  EXPECT_EQ(0, memcmp(image.getLevelPixels(1), level1, 4));
}

// The output needs four bytes for each input byte, so a front-to-back rewrite in the same memory
// would overwrite heights not yet read. The factor 7 is odd, so all 256 heights occur.
TEST(ToNormalMap, KeepsHeightsOfABigMap) {
  std::vector<uint8_t> heights(64 * 64);
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = uint8_t(i * 7);
  ImageBuffer image;
  image.setPixels(blockOf(heights), 64, 64, FORMAT_I8, true, false);
  ASSERT_TRUE(image.toNormalMap(true, true));
  for (size_t i = 0; i < heights.size(); ++i) ASSERT_EQ(image.pixels[4 * i + 3], heights[i]) << i;
  EXPECT_FALSE(image.toNormalMap(true, true));  // no longer a height map
}

// ---- gray

TEST(ToGrayscale, Weights) {
  // Gray is (77 r + 151 g + 28 b + 128) >> 8. The weights sum to 256, so white stays at 255. With
  // rgbOrder false the first byte is blue and gets 28 instead of 77: (28 * 255 + 128) >> 8 = 28.
  // Alpha does not enter.
  struct Row {
    std::vector<uint8_t> pixel;
    bool rgbOrder;
    int gray;
  };
  const Row rows[] = {
      {{255, 0, 0}, true, 77},
      {{255, 0, 0}, false, 28},
      {{0, 0, 255}, true, 28},
      {{0, 255, 0}, true, 150},
      {{255, 255, 255}, true, 255},
      {{0, 0, 0}, false, 0},
      {{10, 20, 30, 99}, true, (77 * 10 + 151 * 20 + 28 * 30 + 128) >> 8},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    int format = row.pixel.size() == 4 ? FORMAT_RGBA8 : FORMAT_RGB8;
    image.setPixels(blockOf(row.pixel), 1, 1, format, true, false);
    ASSERT_TRUE(image.toGrayscale(row.rgbOrder, true));
    EXPECT_EQ(image.format, FORMAT_I8);
    EXPECT_EQ(image.pixels[0], row.gray);
  }
}

// Packing moves level 1 from byte 12 to byte 4, right behind the four gray pixels of level 0.
// Reading stays ahead of writing, because a pixel shrinks from three bytes to one.
TEST(ToGrayscale, PacksEveryLevelInPlace) {
  ImageBuffer image;
  std::vector<uint8_t> pixels = {0, 0, 0, 255, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0, 255};
  image.setPixels(blockOf(pixels), 2, 2, FORMAT_RGB8, true, true);
  ASSERT_TRUE(image.toGrayscale(true, false));
  const unsigned char expected[] = {0, 255, 150, 77, 28};
  EXPECT_EQ(0, memcmp(image.pixels, expected, 5));
  EXPECT_EQ(image.getLevelPixels(1)[0], 28);
}

// The byte weights apply to 16-bit channels without going through 8 bits, so the sums need more
// than 16 bits: 77 * 65535 + 128 is 5046323, which shifts down to 19712. Small values also
// survive: 1, 2, 3 give 591 >> 8 = 2.
TEST(ToGrayscale, WordColourKeepsItsDepth) {
  struct Row {
    std::vector<uint16_t> pixel;
    bool rgbOrder;
    int gray;
  };
  const Row rows[] = {
      {{65535, 0, 0}, true, (77 * 65535 + 128) >> 8},
      {{65535, 0, 0}, false, (28 * 65535 + 128) >> 8},
      {{65535, 65535, 65535, 7}, true, 65535},
      {{1, 2, 3}, true, (77 + 302 + 84 + 128) >> 8},
      {{257 * 10, 257 * 20, 257 * 30, 0}, true, (257 * (77 * 10 + 151 * 20 + 28 * 30) + 128) >> 8},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    int format = row.pixel.size() == 4 ? FORMAT_RGBA16 : FORMAT_RGB16;
    image.setPixels(blockOf(row.pixel), 1, 1, format, true, false);
    ASSERT_TRUE(image.toGrayscale(row.rgbOrder, true));
    EXPECT_EQ(image.format, FORMAT_I16);
    uint16_t gray;
    memcpy(&gray, image.pixels, 2);
    EXPECT_EQ(gray, row.gray);
  }
  // Every pixel of a 3 x 1 image, packed in place.
  ImageBuffer image;
  image.setPixels(blockOf(std::vector<uint16_t>{0, 0, 0, 65535, 65535, 65535, 0, 0, 1000}), 3, 1, FORMAT_RGB16,
                  true, false);
  ASSERT_TRUE(image.toGrayscale(true, false));
  // The blue pixel gives 28128 >> 8 = 109, written at byte 4 while its source began at byte 12.
  const uint16_t expected[] = {0, 65535, (28 * 1000 + 128) >> 8};
  EXPECT_EQ(0, memcmp(image.pixels, expected, 6));
}

// Gray, two-channel, float and compressed images are all refused with format and block untouched.
TEST(ToGrayscale, RefusesWhatIsNotColour) {
  for (int format : {FORMAT_I8, FORMAT_I16, FORMAT_RG16, FORMAT_RGB32F, FORMAT_DXT1}) {
    ImageBuffer image;
    unsigned char* block = blockOf(std::vector<uint8_t>(64, 1));
    image.setPixels(block, 2, 2, format, true, false);
    EXPECT_FALSE(image.toGrayscale(true, true)) << format;
    EXPECT_EQ(image.format, format);
    EXPECT_EQ(image.pixels, block);
  }
}

}  // namespace
