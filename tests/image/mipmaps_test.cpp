/*
 * Checks the averages that buildMipmaps computes, on images and volumes small enough to work out
 * by hand. Each test hands a malloc'd block to setPixels, builds the chain and reads the results
 * through getLevelPixels or checks that the format was refused. Where the block given holds level
 * 0 only, level pointers have to be fetched after the build, since the chain does not fit in that
 * block.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image_test_support.h"

namespace {

TEST(BuildMipmaps, RoundedAverageOfTwoByTwo) {
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({0, 0, 9, 9,  //
                                    1, 1, 9, 9,  //
                                    4, 4, 4, 4,  //
                                    4, 4, 4, 5}),
                  4, 4, FORMAT_I8, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  ASSERT_EQ(image.mipLevelCount, 3);
  const unsigned char* level1 = image.getLevelPixels(1);
  EXPECT_EQ(level1[0], 1);  // (0 + 0 + 1 + 1 + 2) >> 2
  EXPECT_EQ(level1[1], 9);
  EXPECT_EQ(level1[2], 4);
  EXPECT_EQ(level1[3], 4);  // (4 + 4 + 4 + 5 + 2) >> 2 = 19 >> 2
  // Level 2 is averaged from the rounded level 1, giving 20 >> 2 = 5. Averaging the sixteen pixels
  // directly would give 71 / 16, which rounds to 4.
  EXPECT_EQ(image.getLevelPixels(2)[0], (1 + 9 + 4 + 4 + 2) >> 2);
}

// With no second row the only row stands in for it, so each pair is added twice: 46 + 2 = 48, and
// 48 >> 2 = 12.
TEST(BuildMipmaps, OneRowCountsEachNeighbourTwice) {
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({10, 13, 200, 0}), 4, 1, FORMAT_I8, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  ASSERT_EQ(image.mipLevelCount, 3);
  const unsigned char* level1 = image.getLevelPixels(1);
  EXPECT_EQ(level1[0], (10 + 13 + 10 + 13 + 2) >> 2);  // 12
  EXPECT_EQ(level1[1], (200 + 0 + 200 + 0 + 2) >> 2);  // 100
  EXPECT_EQ(image.getLevelPixels(2)[0], (12 + 100 + 12 + 100 + 2) >> 2);
}

TEST(BuildMipmaps, ColourChannelsAreFilteredApart) {
  ImageBuffer image;
  image.setPixels(blockOf<uint8_t>({255, 0, 1, 255, 0, 2, 0, 0, 3, 0, 0, 4}), 2, 2, FORMAT_RGB8, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  const unsigned char* level1 = image.getLevelPixels(1);
  EXPECT_EQ(level1[0], 128);  // (510 + 2) >> 2
  EXPECT_EQ(level1[1], 0);
  EXPECT_EQ(level1[2], 3);  // (10 + 2) >> 2
}

TEST(BuildMipmaps, Rgb565FieldsDropTheRemainder) {
  ImageBuffer image;
  image.setPixels(blockOf<uint16_t>({0x001F, 0x001F, 0x0000, 0x0000}), 2, 2, FORMAT_RGB565, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  uint16_t pixel;
  memcpy(&pixel, image.getLevelPixels(1), 2);
  // Byte formats add 2 before the shift, but here the remainder is dropped: rounding would make
  // this 16.
  EXPECT_EQ(pixel, 0x000F);  // blue 62 / 4 = 15

  // 0x0841 is red 1, green 2, blue 1. The red sum of 63 shows the truncation again, as rounding
  // would give 16.
  image.setPixels(blockOf<uint16_t>({0xF800, 0x07E0, 0xFFFF, 0x0841}), 2, 2, FORMAT_RGB565, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  memcpy(&pixel, image.getLevelPixels(1), 2);
  // red (31 + 0 + 31 + 1) / 4 = 15, green (0 + 63 + 63 + 2) / 4 = 32, blue (0 + 0 + 31 + 1) / 4 = 8
  EXPECT_EQ(pixel, (15 << 11) | (32 << 5) | 8);
}

TEST(BuildMipmaps, FloatChannelsAverageInDouble) {
  ImageBuffer image;
  image.setPixels(blockOf<float>({1.0f, 2.0f, 3.0f, 4.5f}), 2, 2, FORMAT_I32F, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  float value;
  memcpy(&value, image.getLevelPixels(1), 4);
  // 10.5 / 4 is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(value, 2.625f);
  // Summed in double: a float sum would lose the 1 next to 2^25 and give 0.
  image.setPixels(blockOf<float>({0.0f, 33554432.0f, 1.0f, -33554432.0f}), 2, 2, FORMAT_I32F, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  memcpy(&value, image.getLevelPixels(1), 4);
  EXPECT_EQ(value, 0.25f);
}

TEST(BuildMipmaps, BlockFormatsAndFormatsWithoutFilterAreRefused) {
  for (int format : {FORMAT_DXT1, FORMAT_DXT5, FORMAT_I16F, FORMAT_D24, FORMAT_NONE}) {
    ImageBuffer image;
    unsigned char* block = blockOf<uint8_t>(std::vector<uint8_t>(64, 3));
    image.setPixels(block, 4, 4, format, true, false);
    EXPECT_FALSE(image.buildMipmaps()) << format;
    EXPECT_EQ(image.mipLevelCount, 1);
    // A refusal leaves the image with its own block and one level.
    EXPECT_EQ(image.pixels, block);
  }
}

// Level 1 is 2 x 1, so the fifth column and the third row go into no average. The two results are
// 122 >> 2 = 30 and 202 >> 2 = 50.
TEST(BuildMipmaps, OddSizesStayInsideTheirLevels) {
  std::vector<uint8_t> values(5 * 3);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 10);
  ImageBuffer image;
  image.setPixels(blockOf(values), 5, 3, FORMAT_I8, true, false);
  ASSERT_TRUE(image.buildMipmaps());
  ASSERT_EQ(image.mipLevelCount, 3);  // 5x3, 2x1, 1x1
  const unsigned char* level1 = image.getLevelPixels(1);
  EXPECT_EQ(level1[0], (0 + 10 + 50 + 60 + 2) >> 2);
  EXPECT_EQ(level1[1], (20 + 30 + 70 + 80 + 2) >> 2);
}

TEST(BuildMipmaps, FullChainIsRebuiltFromLevelZero) {
  ImageBuffer image;
  // The fifth byte is a stale level 1, accepted because the last argument says that the block
  // holds the full chain. The build must overwrite the 99.
  image.setPixels(blockOf<uint8_t>({8, 8, 8, 8, 99}), 2, 2, FORMAT_I8, true, true);
  ASSERT_EQ(image.mipLevelCount, 2);
  ASSERT_TRUE(image.buildMipmaps());
  EXPECT_EQ(image.getLevelPixels(1)[0], 8);
}

TEST(VolumeMipmaps, CubeOfEightWithRounding) {
  std::vector<uint8_t> values(8, 255);
  // Index 5 is in the second slice, so a filter that read only the first would give 255.
  values[5] = 0;
  VolumeBuffer volume;
  volume.setPixels(blockOf(values), 2, 2, 2, FORMAT_I8, true, false);
  ASSERT_TRUE(volume.buildMipmaps());
  ASSERT_EQ(volume.mipLevelCount, 2);
  EXPECT_EQ(volume.getLevelPixels(1)[0], 223);  // (7 * 255 + 4) >> 3
}

TEST(VolumeMipmaps, FlatAxesCollapseOntoThePixel) {
  // 4 x 1 x 2: the y neighbour is the pixel itself.
  VolumeBuffer volume;
  volume.setPixels(blockOf<uint8_t>({0, 8, 16, 24, 1, 9, 17, 25}), 4, 1, 2, FORMAT_I8, true, false);
  ASSERT_TRUE(volume.buildMipmaps());
  ASSERT_EQ(volume.mipLevelCount, 3);  // 4x1x2, 2x1x1, 1x1x1
  const unsigned char* level1 = volume.getLevelPixels(1);
  // Each pixel of the 2 x 2 group in x and z counts twice: 2 * 18 + 4 = 40, and 40 >> 3 = 5. In
  // the last level both y and z are flat, so each of the two pixels counts four times.
  EXPECT_EQ(level1[0], (2 * (0 + 8 + 1 + 9) + 4) >> 3);
  EXPECT_EQ(level1[1], (2 * (16 + 24 + 17 + 25) + 4) >> 3);
  EXPECT_EQ(volume.getLevelPixels(2)[0], (4 * (level1[0] + level1[1]) + 4) >> 3);
}

TEST(VolumeMipmaps, OnlyEightBitFormats) {
  VolumeBuffer volume;
  // The 64 bytes more than cover the 32 of level 0. Images do filter this format, volumes do not.
  volume.setPixels(blockOf<uint8_t>(std::vector<uint8_t>(64, 1)), 2, 2, 2, FORMAT_I32F, true, false);
  EXPECT_FALSE(volume.buildMipmaps());
  EXPECT_EQ(volume.mipLevelCount, 1);
}

}  // namespace
