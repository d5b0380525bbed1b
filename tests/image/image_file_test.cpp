/*
 * Checks loading and saving of images by file name, where the extension selects the reader or
 * writer and the mipmap mode passed to load decides how many levels come back. Several tests write
 * an image of one value with the fixture's write, load it into a second ImageBuffer and check
 * size, level count and samples. A flat image keeps its value through resizing and averaging, so
 * the expected bytes stay known. The files go into the fixture's scratch folder.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace {

unsigned char* filled(size_t bytes, unsigned char value) {
  auto* block = static_cast<unsigned char*>(malloc(bytes));
  memset(block, value, bytes);
  return block;
}

// 3 lies midway between 2 and 4 and becomes 4, as 48 becomes 64, while 40 is nearer to 32. Zero
// and negative sizes give 1. From 0x60000000, midway between 2^30 and 2^31, the result stays at
// 2^30 because 2^31 does not fit in an int.
TEST(NearestPowerOfTwo, HalfwayRoundsUp) {
  const int rows[][2] = {{1, 1},
                         {2, 2},
                         {3, 4},
                         {5, 4},
                         {6, 8},
                         {7, 8},
                         {40, 32},
                         {48, 64},
                         {300, 256},
                         {384, 512},
                         {256, 256},
                         {0, 1},
                         {-7, 1},
                         {0x5FFFFFFF, 1 << 30},
                         {0x60000000, 1 << 30},
                         {0x7FFFFFFF, 1 << 30}};
  for (const auto& row : rows) EXPECT_EQ(nearestPowerOfTwo(row[0]), row[1]) << row[0];
}

class ImageFileTest : public ::testing::Test {
 protected:
  // Writes a width x height image of one value in the format to a file.
  std::string write(const char* name, int width, int height, int format, unsigned char value) {
    ImageBuffer image;
    // Widening the width first makes the whole product a size_t. The last argument, false, says
    // that the block holds level 0 only.
    image.setPixels(filled(size_t(width) * height * channelCount(format), value), width, height, format, true,
                    false);
    std::string path = dir.file(name);
    EXPECT_TRUE(image.save(path.c_str(), true)) << name;
    return path;
  }
  TempFolder dir;
};

TEST_F(ImageFileTest, ExtensionsIgnoreCaseAndOnlyTheLastDotCounts) {
  std::string dds = write("upper.DDS", 4, 4, FORMAT_RGBA8, 9);
  std::string tga = write("upper.TgA", 4, 4, FORMAT_RGB8, 9);
  ImageBuffer image;
  EXPECT_TRUE(image.load(dds.c_str(), ORDER_BGR, MIPMAPS_NONE));
  EXPECT_TRUE(image.load(tga.c_str(), ORDER_BGR, MIPMAPS_NONE));

  // file.png exists in this folder, yet asking for a.b/file must fail, since the last dot of that
  // path belongs to the folder name.
  std::string dotted = dir.file("a.b");
  std::filesystem::create_directory(dotted);
  write("a.b/file.png", 2, 2, FORMAT_I8, 1);
  EXPECT_FALSE(image.load((dotted + "/file").c_str(), ORDER_RGB, MIPMAPS_NONE));  // extension ".b/file"
  EXPECT_FALSE(image.load(dir.file("noextension").c_str(), ORDER_RGB, MIPMAPS_NONE));
  EXPECT_FALSE(image.load(dir.file("x.bmp").c_str(), ORDER_RGB, MIPMAPS_NONE));
}

TEST_F(ImageFileTest, FailedLoadLeavesNoPixels) {
  std::string png = write("ok.png", 2, 2, FORMAT_I8, 1);
  ImageBuffer image;
  ASSERT_TRUE(image.load(png.c_str(), ORDER_RGB, MIPMAPS_NONE));
  // The image still holds the pixels of the load above, so this failure has to drop them as well
  // as return false.
  EXPECT_FALSE(image.load(dir.file("missing.png").c_str(), ORDER_RGB, MIPMAPS_NONE));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_FALSE(image.load("nodot", ORDER_RGB, MIPMAPS_NONE));
  EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(ImageFileTest, OddPngIsResizedAndGetsAFullChain) {
  // 200 goes up to 256 because it is past 192, the midpoint of 128 and 256. Halving 256 down to 1
  // gives the 9 levels.
  std::string png = write("odd.png", 300, 200, FORMAT_RGB8, 77);
  ImageBuffer image;
  ASSERT_TRUE(image.load(png.c_str(), ORDER_RGB, MIPMAPS_BUILD));
  EXPECT_EQ(image.width, 256);
  EXPECT_EQ(image.height, 256);
  EXPECT_EQ(image.format, FORMAT_RGB8);
  ASSERT_EQ(image.mipLevelCount, 9);
  for (int level = 0; level < 9; ++level) {
    const unsigned char* p = image.getLevelPixels(level);
    EXPECT_EQ(p[0], 77) << level;  // every level filled from level 0
    EXPECT_EQ(p[3 * image.getWidth(level) * image.getHeight(level) - 1], 77) << level;
  }
}

TEST_F(ImageFileTest, ModeOneReservesTheChainOfAPowerOfTwoImage) {
  std::string png = write("square.png", 256, 256, FORMAT_I8, 3);
  ImageBuffer image;
  ASSERT_TRUE(image.load(png.c_str(), ORDER_RGB, MIPMAPS_RESERVE));
  EXPECT_EQ(image.mipLevelCount, 9);
  EXPECT_EQ(image.getLevelPixels(0)[0], 3);
  // What the renderer does next: the chain must fit in the reserved block.
  ASSERT_TRUE(image.toNormalMap(false, true));
  // The chain is built after the conversion because the smaller levels are averaged from level 0.
  ASSERT_TRUE(image.buildMipmaps());
  EXPECT_EQ(image.getLevelPixels(8)[0], 254);  // flat: Z first with rgbOrder false
}

TEST_F(ImageFileTest, ModeOneOnAResizedImageHasOneLevel) {
  std::string tga = write("odd.tga", 6, 3, FORMAT_RGBA8, 5);
  ImageBuffer image;
  ASSERT_TRUE(image.load(tga.c_str(), ORDER_RGB, MIPMAPS_RESERVE));
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.mipLevelCount, 1);
}

TEST_F(ImageFileTest, ModeZeroKeepsOneLevelAndTheSize) {
  ImageBuffer source;
  // Level 0 takes 240 bytes and the chain 12x5, 6x2, 3x1, 1x1 takes 304, so twice level 0 is
  // enough room.
  source.setPixels(filled(12 * 5 * 4 * 2, 1), 12, 5, FORMAT_RGBA8, true, true);
  std::string dds = dir.file("chain.dds");
  ASSERT_TRUE(source.save(dds.c_str(), false));
  ImageBuffer image;
  ASSERT_TRUE(image.load(dds.c_str(), ORDER_BGR, MIPMAPS_NONE));
  EXPECT_EQ(image.mipLevelCount, 1);
  EXPECT_EQ(image.width, 12);
  EXPECT_EQ(image.height, 5);
}

TEST_F(ImageFileTest, CompressedDdsKeepsTheFileLevels) {
  ImageBuffer source;
  // getDataSize works from these fields, so they are set before the block is allocated. At 8 bytes
  // per 4 x 4 block the levels take 32 + 8 + 8 + 8 = 56 bytes.
  source.width = 8, source.height = 8, source.format = FORMAT_DXT1;
  source.setPixels(filled(source.getDataSize(0, ImageBuffer::kAllLevels), 0x5A), 8, 8, FORMAT_DXT1, true, true);
  std::string dds = dir.file("dxt.dds");
  ASSERT_TRUE(source.save(dds.c_str(), false));
  ImageBuffer image;
  ASSERT_TRUE(image.load(dds.c_str(), ORDER_BGR, MIPMAPS_BUILD));
  EXPECT_EQ(image.mipLevelCount, 4);
  EXPECT_EQ(0, memcmp(image.pixels, source.pixels, 56));
}

TEST_F(ImageFileTest, SaveByExtension) {
  ImageBuffer image;
  image.setPixels(filled(2 * 2 * 3, 1), 2, 2, FORMAT_RGB8, true, false);
  std::string png = dir.file("shot.png");
  ASSERT_TRUE(image.save(png.c_str(), true));
  EXPECT_EQ(0, memcmp(readFileBytes(png).data(), "\x89PNG", 4));
  std::string bmp = dir.file("shot.bmp");
  EXPECT_FALSE(image.save(bmp.c_str(), true));
  EXPECT_FALSE(fileExists(bmp));
  EXPECT_FALSE(image.save(dir.file("noextension").c_str(), true));
}

}  // namespace
