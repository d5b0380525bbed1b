/*
 * Checks the size arithmetic and pixel ownership of the 2D and volume buffers, and the pixel
 * format tables beneath them, without touching a file. Some tests give a buffer a block through
 * setPixels; others only fill in the size and format fields, which is enough for the calculations.
 * Expected sizes are worked out level by level, so they also fix how a side is halved, where the
 * chain ends and how compressed blocks round up. Blocks come either from the heap, to be owned by
 * the buffer, or from the stack, which release must leave alone.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "image/image.h"

namespace {

// Tests hand this block over with the owning flag set and do not free it themselves.
unsigned char* block(size_t bytes) { return static_cast<unsigned char*>(calloc(bytes, 1)); }

TEST(PixelFormat, ChannelsAndBytesFollowTheTable) {
  struct Row {
    int format, channels, bytes;
  };
  // Block-compressed formats have channels but 0 bytes per pixel, so their sizes cannot come from
  // a multiplication by that number. The last two rows are values outside the table and must give
  // 0 for both.
  const Row rows[] = {
      {FORMAT_NONE, 0, 0},
      {FORMAT_I8, 1, 1},
      {FORMAT_RGB8, 3, 3},
      {FORMAT_RGBA8, 4, 4},
      {FORMAT_I16, 1, 2},
      {FORMAT_RG16, 2, 4},
      {FORMAT_RGB16, 3, 6},
      {FORMAT_RGBA16, 4, 8},
      {FORMAT_I16F, 1, 2},
      {FORMAT_RG16F, 2, 4},
      {FORMAT_RGB16F, 3, 6},
      {FORMAT_RGBA16F, 4, 8},
      {FORMAT_I32F, 1, 4},
      {FORMAT_RG32F, 2, 8},
      {FORMAT_RGB32F, 3, 12},
      {FORMAT_RGBA32F, 4, 16},
      {FORMAT_RGB565, 3, 2},
      {FORMAT_DXT1, 3, 0},
      {FORMAT_DXT3, 4, 0},
      {FORMAT_DXT5, 4, 0},
      {FORMAT_D16, 1, 2},
      {FORMAT_D24, 1, 3},
      {-1, 0, 0},
      {22, 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(channelCount(row.format), row.channels) << row.format;
    EXPECT_EQ(bytesPerPixel(row.format), row.bytes) << row.format;
  }
}

TEST(PixelFormat, SwapRedBlueExchangesBytesZeroAndTwoOnly) {
  unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two texels of four bytes; the fourth byte of each, 4 and 8, stays in place.
  swapRedBlue(bytes, 2, 4);
  const unsigned char expected[] = {3, 2, 1, 4, 7, 6, 5, 8};
  EXPECT_EQ(0, memcmp(bytes, expected, sizeof bytes));
}

TEST(ImageBuffer, NewBufferIsEmptyAndOwning) {
  ImageBuffer image;
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_EQ(image.mipLevelCount, 0);
  EXPECT_EQ(image.format, FORMAT_NONE);
  EXPECT_TRUE(image.ownsPixels);
  // An empty buffer has no levels at all, not the single 1x1 level that clamping each side to 1
  // would suggest.
  EXPECT_EQ(image.getFullMipLevelCount(), 0);
}

TEST(ImageBuffer, LevelSizesNeverDropBelowOne) {
  ImageBuffer image;
  // Without mipmaps setPixels counts one level, yet the getters below still answer for levels
  // beyond it.
  EXPECT_EQ(image.setPixels(block(256 * 64), 256, 64, FORMAT_I8, true, false), 1);
  // The height reaches 1 at level 6 and stays there while the width goes on to level 8, which
  // makes nine levels. Index 9 lies past the chain and still gives 1x1.
  const int widths[] = {256, 128, 64, 32, 16, 8, 4, 2, 1, 1};
  const int heights[] = {64, 32, 16, 8, 4, 2, 1, 1, 1, 1};
  for (int level = 0; level < 10; ++level) {
    EXPECT_EQ(image.getWidth(level), widths[level]) << level;
    EXPECT_EQ(image.getHeight(level), heights[level]) << level;
  }
  // Shifting a 32-bit int by 40 is undefined in C++, so the level has to be limited before the
  // shift.
  EXPECT_EQ(image.getWidth(40), 1);  // shifts past the word width
  EXPECT_EQ(image.getFullMipLevelCount(), 9);
}

TEST(ImageBuffer, SetPixelsWithMipmapsCountsTheFullChain) {
  ImageBuffer image;
  // The chain takes 21847 bytes, so twice level 0, or 32768, is room enough.
  EXPECT_EQ(image.setPixels(block(256 * 64 * 2), 256, 64, FORMAT_I8, true, true), 9);
  EXPECT_EQ(image.mipLevelCount, 9);
}

TEST(ImageBuffer, DataSizes) {
  struct Row {
    int width, height, format, firstLevel, levelCount, bytes;
  };
  // Sides halve rounding down, so 300x200 passes through 75x50, 37x25, 18x12 and 9x6. Compressed
  // levels round up to whole blocks instead: 6x5 in DXT3 takes 2 x 2 blocks of 16 bytes, and 3x2
  // and 1x1 take one each.
  const Row rows[] = {
      {256, 256, FORMAT_RGBA8, 0, ImageBuffer::kAllLevels, 349524},
      {8, 8, FORMAT_DXT1, 0, ImageBuffer::kAllLevels, 56},  // 32 + 8 + 8 + 8
      {1, 1, FORMAT_RGBA32F, 0, 1, 16},
      {2, 2, FORMAT_DXT5, 0, 1, 16},
      {256, 256, FORMAT_DXT1, 0, ImageBuffer::kAllLevels, 43704},
      {256, 256, FORMAT_DXT1, 0, 1, 32768},
      {256, 256, FORMAT_NONE, 0, ImageBuffer::kAllLevels, 0},
      {256, 64, FORMAT_I8, 1, 2, 128 * 32 + 64 * 16},
      {4, 4, FORMAT_I8, 5, 3, 1},  // past the chain: one 1x1 level, then stop
      {5, 3, FORMAT_RGB8, 0, 0, 0},
      {6, 5, FORMAT_DXT3, 0, ImageBuffer::kAllLevels, 4 * 16 + 16 + 16},  // 6x5, 3x2, 1x1
      {300, 200, FORMAT_RGB8, 0, ImageBuffer::kAllLevels,
       3 * (60000 + 15000 + 3750 + 925 + 216 + 54 + 12 + 2 + 1)},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    image.width = row.width;
    image.height = row.height;
    image.format = row.format;
    EXPECT_EQ(image.getDataSize(row.firstLevel, row.levelCount), size_t(row.bytes))
        << row.width << "x" << row.height << " format " << row.format;
  }
}

TEST(ImageBuffer, DataSizeInAnotherFormatAndPixelCount) {
  ImageBuffer image;
  image.width = 4;
  image.height = 2;
  image.format = FORMAT_I8;
  // The third argument replaces the image's own format for this calculation only: 11 texels over
  // three levels at 16 bytes each.
  EXPECT_EQ(image.getDataSize(0, ImageBuffer::kAllLevels, FORMAT_RGBA32F), 16u * (8 + 2 + 1));
  EXPECT_EQ(image.getPixelCount(0, ImageBuffer::kAllLevels), 11u);
  image.format = FORMAT_DXT1;
  EXPECT_EQ(image.getPixelCount(0, 1), 8u);  // no block rounding
}

TEST(ImageBuffer, LevelPixelsLieBackToBack) {
  ImageBuffer image;
  // Levels of 96, 24, 6 and 3 bytes make 129, well within the 256 allocated. Their running sums
  // are the offsets expected below.
  image.setPixels(block(16 * 12 + 64), 8, 4, FORMAT_RGB8, true, true);
  ASSERT_EQ(image.mipLevelCount, 4);
  EXPECT_EQ(image.getLevelPixels(0), image.pixels);
  EXPECT_EQ(image.getLevelPixels(1), image.pixels + 96);
  EXPECT_EQ(image.getLevelPixels(2), image.pixels + 96 + 24);
  EXPECT_EQ(image.getLevelPixels(3), image.pixels + 96 + 24 + 6);
  // Level 4 is one past the last, and gives null instead of the address just after the chain.
  EXPECT_EQ(image.getLevelPixels(4), nullptr);
}

TEST(ImageBuffer, ReleaseLeavesAForeignBlockAlone) {
  unsigned char foreign[16];
  memset(foreign, 0xAB, sizeof foreign);
  ImageBuffer image;
  // The block is on the stack, so the false ownership flag is what keeps release from freeing it.
  image.setPixels(foreign, 2, 2, FORMAT_RGBA8, false, false);
  image.release();
  EXPECT_EQ(image.pixels, nullptr);
  // Ownership goes back to the state of a new buffer, so the flag from the foreign block does not
  // carry over.
  EXPECT_TRUE(image.ownsPixels);
  EXPECT_EQ(image.width, 2);  // sizes survive release
  EXPECT_EQ(image.format, FORMAT_RGBA8);
  EXPECT_EQ(foreign[0], 0xAB);
}

TEST(ImageBuffer, ClearResetsEverything) {
  ImageBuffer image;
  // The chain of 2x2 and 1x1 would take 20 bytes, but nothing here reads the pixels.
  image.setPixels(block(16), 2, 2, FORMAT_RGBA8, true, true);
  image.clear();
  EXPECT_EQ(image.pixels, nullptr);
  // Unlike release, clear also drops the sizes, the level count and the format.
  EXPECT_EQ(image.width + image.height + image.mipLevelCount + image.format, 0);
}

TEST(VolumeBuffer, FullChainOfAHorizonMap) {
  VolumeBuffer volume;
  EXPECT_EQ(volume.setPixels(block(64 * 64 * 16 * 2), 64, 64, 16, FORMAT_I8, true, true), 7);
  // Depth halves with the other sides, reaches 1 at level 4 and stays there while width and height
  // shrink on.
  const int sizes[7][3] = {{64, 64, 16}, {32, 32, 8}, {16, 16, 4}, {8, 8, 2}, {4, 4, 1}, {2, 2, 1}, {1, 1, 1}};
  int offset = 0;
  for (int level = 0; level < 7; ++level) {
    EXPECT_EQ(volume.getWidth(level), sizes[level][0]);
    EXPECT_EQ(volume.getHeight(level), sizes[level][1]);
    EXPECT_EQ(volume.getDepth(level), sizes[level][2]);
    EXPECT_EQ(volume.getLevelPixels(level), volume.pixels + offset);
    // Each level starts where the one before ended, so at the end offset is also the size of the
    // whole chain, 74901 bytes.
    offset += sizes[level][0] * sizes[level][1] * sizes[level][2];
  }
  EXPECT_EQ(volume.getDataSize(0, VolumeBuffer::kAllLevels), size_t(offset));
  EXPECT_EQ(volume.getLevelPixels(7), nullptr);
  EXPECT_EQ(volume.getMipLevelCount(), 7);
}

TEST(VolumeBuffer, DepthCountsTowardsTheChainAndBlocksPerSlice) {
  VolumeBuffer volume;
  volume.width = 2;
  volume.height = 2;
  volume.depth = 32;
  volume.format = FORMAT_DXT1;
  // The 2x2 sides alone would give two levels; the depth of 32 makes it six.
  EXPECT_EQ(volume.getFullMipLevelCount(), 6);
  EXPECT_EQ(volume.getDataSize(0, 1), 32u * 8);
  // Blocks cover 4x4 texels within one slice and never span slices, so each slice costs a full 8
  // bytes even at 1x1, and the total is 8 bytes times the 63 slices of all levels.
  EXPECT_EQ(volume.getDataSize(0, VolumeBuffer::kAllLevels), 8u * (32 + 16 + 8 + 4 + 2 + 1));
}

TEST(VolumeBuffer, ReleaseLeavesAForeignBlockAlone) {
  unsigned char foreign[8] = {7};
  VolumeBuffer volume;
  // As for images, the stack block is passed as not owned, and release must only forget it.
  volume.setPixels(foreign, 2, 2, 2, FORMAT_I8, false, false);
  volume.release();
  EXPECT_EQ(volume.pixels, nullptr);
  EXPECT_TRUE(volume.ownsPixels);
  EXPECT_EQ(foreign[0], 7);
}

}  // namespace
