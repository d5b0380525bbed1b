/*
 * Builds TGA files byte by byte, loads them through ImageBuffer, and checks the pixels, the saved
 * header fields and the rejection of malformed input. tgaHeader makes the 18 header bytes,
 * operator+ appends the image ID, colour map and pixel data in file order, and put supplies the
 * path that loadTGA reads. Two conventions run through the tests: the file stores blue, green, red
 * and by default the bottom row first, while the loaded image is top-down in the channel order the
 * caller asked for.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image_test_support.h"

namespace {

// Multi-byte fields are little-endian, low byte first: a map length of 256 becomes 0 and 1. A
// nonzero map length also sets the colour map flag in byte 1. Bytes left alone, such as the first
// map index and the image origin, stay zero.
Bytes tgaHeader(int imageType, int width, int height, int depth, int descriptor = 0, int mapLength = 0,
                int mapBits = 0, int idLength = 0) {
  Bytes header(18);
  header[0] = uint8_t(idLength);
  header[1] = mapLength ? 1 : 0;
  header[2] = uint8_t(imageType);
  header[5] = uint8_t(mapLength), header[6] = uint8_t(mapLength >> 8);
  header[7] = uint8_t(mapBits);
  header[12] = uint8_t(width), header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height), header[15] = uint8_t(height >> 8);
  header[16] = uint8_t(depth);
  header[17] = uint8_t(descriptor);
  return header;
}

// Takes the left side by value, so a chain of pieces grows a copy and leaves the operands
// unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using TgaTest = FileTest;

TEST_F(TgaTest, BottomUpRowsBecomeTopDown) {
  // File rows: bottom A B, top C D (B, G, R each).
  Bytes file = tgaHeader(2, 2, 2, 24) + Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), false, false));
  EXPECT_EQ(image.format, FORMAT_RGB8);
  const unsigned char bgr[] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, memcmp(image.pixels, bgr, 12));
  // Reloading into the same object replaces the earlier pixels. Only the bytes within a pixel are
  // reversed this time, and the row flip is the same in both orders.
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), true, false));
  const unsigned char rgb[] = {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
  EXPECT_EQ(0, memcmp(image.pixels, rgb, 12));
  EXPECT_EQ(image.mipLevelCount, 0);
}

// Bit 0x20 of the descriptor says that the first row in the file is the top one, so the loader
// must not flip. A 1 x 3 image makes a wrong flip show as 30, 20, 10.
TEST_F(TgaTest, TopDownDescriptorKeepsTheRowOrder) {
  Bytes file = tgaHeader(3, 1, 3, 8, 0x20) + Bytes{10, 20, 30};
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), true, false));
  EXPECT_EQ(image.format, FORMAT_I8);
  const unsigned char gray[] = {10, 20, 30};
  EXPECT_EQ(0, memcmp(image.pixels, gray, 3));
}

// The top bit of a packet byte selects a run and the low seven bits hold the count less one, so
// 0x83 and 0x03 both cover 4 pixels.
TEST_F(TgaTest, RunLengthPacketsRepeatOrCopy) {
  // 0x83: one pixel 4 times; 0x03: 4 literal pixels. Packets cross rows.
  Bytes file = tgaHeader(11, 4, 2, 8, 0x20) + Bytes{0x83, 9, 0x03, 1, 2, 3, 4};
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), true, false));
  const unsigned char gray[] = {9, 9, 9, 9, 1, 2, 3, 4};
  EXPECT_EQ(0, memcmp(image.pixels, gray, 8));

  // The same rule with 3-byte pixels: 0x81 repeats 1, 2, 3 twice and 0x00 copies one literal
  // pixel. The unit repeated is the whole pixel, not a byte.
  file = tgaHeader(10, 3, 1, 24) + Bytes{0x81, 1, 2, 3, 0x00, 4, 5, 6};
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), false, false));
  const unsigned char bgr[] = {1, 2, 3, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, memcmp(image.pixels, bgr, 9));
}

// The little-endian words are 0xFFFF, 0x7C00 and 0x801F: one alpha bit, then five bits each of
// red, green and blue. Five bits are shifted up without filling the low ones, so 31 becomes 31 * 8
// = 248, while alpha is either 0 or 255.
TEST_F(TgaTest, SixteenBitPixels) {
  Bytes file = tgaHeader(2, 3, 1, 16) + Bytes{0xFF, 0xFF, 0x00, 0x7C, 0x1F, 0x80};
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), true, false));
  EXPECT_EQ(image.format, FORMAT_RGBA8);
  const unsigned char rgba[] = {248, 248, 248, 255, 248, 0, 0, 0, 0, 0, 248, 255};
  EXPECT_EQ(0, memcmp(image.pixels, rgba, 12));
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), false, false));
  const unsigned char bgra[] = {248, 248, 248, 255, 0, 0, 248, 0, 248, 0, 0, 255};
  EXPECT_EQ(0, memcmp(image.pixels, bgra, 12));
}

TEST_F(TgaTest, ColourMapsAfterAnImageId) {
  // An ID of 3 bytes, then a 2-entry 32-bit map, then indices.
  Bytes file = tgaHeader(1, 2, 1, 8, 0, 2, 32, 3) + Bytes{'a', 'b', 'c'} + Bytes{1, 2, 3, 255, 4, 5, 6, 255} +
               Bytes{1, 0};
  // The map starts at byte 18 + 3 = 21 and the indices at 29, so forgetting the ID would shift
  // both. Index 1 selects 4, 5, 6, which reads as 6, 5, 4 in RGB, and the alpha of the map entries
  // is dropped.
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(put(file).c_str(), true, false));
  EXPECT_EQ(image.format, FORMAT_RGB8);
  const unsigned char rgb[] = {6, 5, 4, 3, 2, 1};
  EXPECT_EQ(0, memcmp(image.pixels, rgb, 6));
}

// Gray goes out as 8-bit indices into a 256-entry gray ramp, hence 18 + 256 * 3 + 4 bytes. Entry
// 200 starts at 18 + 600 and holds 200. Because the file is colour mapped, loading gives RGB8 and
// not the I8 that was saved.
TEST_F(TgaTest, GrayImageIsWrittenColourMappedAndReadsBackAsRgb) {
  ImageBuffer image;
  image.setPixels(blockOf({0, 128, 255, 7}), 2, 2, FORMAT_I8, true, false);
  std::string out = dir.file("gray.tga");
  ASSERT_TRUE(image.saveTGA(out.c_str(), true));
  Bytes file = readFileBytes(out);
  ASSERT_EQ(file.size(), 18u + 768u + 4u);
  EXPECT_EQ(file[1], 1);
  EXPECT_EQ(file[2], 1);
  EXPECT_EQ(file[5] | file[6] << 8, 256);
  EXPECT_EQ(file[7], 24);
  EXPECT_EQ(file[16], 8);
  EXPECT_EQ(file[18 + 3 * 200], 200);
  ImageBuffer back;
  ASSERT_TRUE(back.loadTGA(out.c_str(), true, false));
  EXPECT_EQ(back.format, FORMAT_RGB8);
  const unsigned char rgb[] = {0, 0, 0, 128, 128, 128, 255, 255, 255, 7, 7, 7};
  EXPECT_EQ(0, memcmp(back.pixels, rgb, 12));
}

TEST_F(TgaTest, ColourImagesRoundTripWithTheSameOrder) {
  for (int format : {FORMAT_RGB8, FORMAT_RGBA8}) {
    for (bool rgbOrder : {false, true}) {
      Bytes pixels(3 * 2 * channelCount(format));
      // The odd factor keeps all of the at most 24 bytes distinct, so a swapped row, pixel or
      // channel cannot go unnoticed.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 29 + 3);
      ImageBuffer image;
      image.setPixels(blockOf(pixels), 3, 2, format, true, false);
      std::string out = dir.file("out.tga");
      ASSERT_TRUE(image.saveTGA(out.c_str(), rgbOrder));
      Bytes file = readFileBytes(out);
      EXPECT_EQ(file[2], 2);
      EXPECT_EQ(file[16], 8 * channelCount(format));
      // The file's first pixel is the bottom-left one, stored B, G, R.
      const unsigned char* bottomLeft = &pixels[3 * channelCount(format)];
      // The first stored byte must be blue in either order, which is channel 2 of an RGB pixel and
      // channel 0 of a BGR one.
      EXPECT_EQ(file[18], rgbOrder ? bottomLeft[2] : bottomLeft[0]);
      ImageBuffer back;
      ASSERT_TRUE(back.loadTGA(out.c_str(), rgbOrder, false));
      EXPECT_EQ(back.format, format);
      EXPECT_EQ(0, memcmp(back.pixels, pixels.data(), pixels.size())) << format << rgbOrder;
    }
  }
}

// A refusal must not leave a file behind, which is why its absence is checked after each attempt.
TEST_F(TgaTest, WriterRefusesWhatItCannotStore) {
  ImageBuffer image;
  image.setPixels(blockOf(Bytes(16)), 2, 2, FORMAT_RGB565, true, false);
  std::string out = dir.file("refused.tga");
  EXPECT_FALSE(image.saveTGA(out.c_str(), true));
  EXPECT_FALSE(fileExists(out));
  // 70000 does not fit in 16 bits and would be stored as 70000 - 65536 = 4464, describing a
  // different image.
  image.setPixels(blockOf(Bytes(70000)), 70000, 1, FORMAT_I8, true, false);
  EXPECT_FALSE(image.saveTGA(out.c_str(), true));  // wider than the 16-bit header field
  EXPECT_FALSE(fileExists(out));
}

// Each row breaks one rule the loader has to check against the actual file size or image size.
// 0x82 announces 3 pixels for an image of 2, and index 2 lies outside a map with entries 0 and 1.
// The 65535 x 65535 case would need about 17 GB for 5 bytes of data. In the last row two packets
// yield at most 2 * 128 pixels of the 16 million promised.
TEST_F(TgaTest, DamagedFilesAreRejected) {
  struct Row {
    const char* what;
    Bytes file;
  };
  const Row rows[] = {
      {"empty", {}},
      {"short header", Bytes(17, 0)},
      {"depth 15", tgaHeader(2, 1, 1, 15) + Bytes{0, 0}},
      {"depth 0", tgaHeader(2, 1, 1, 0) + Bytes{0}},
      {"zero width", tgaHeader(2, 0, 1, 24)},
      {"pixels one byte short", tgaHeader(2, 2, 2, 24) + Bytes(11, 0)},
      {"map longer than the file", tgaHeader(1, 1, 1, 8, 0, 256, 24) + Bytes(100, 0)},
      {"16-bit map entries", tgaHeader(1, 1, 1, 8, 0, 2, 16) + Bytes{0, 0, 0, 0, 0}},
      {"index outside the map", tgaHeader(1, 1, 1, 8, 0, 2, 24) + Bytes(6, 0) + Bytes{2}},
      {"run past the image", tgaHeader(10, 2, 1, 24) + Bytes{0x82, 1, 2, 3}},
      {"literal past the image", tgaHeader(10, 2, 1, 8) + Bytes{0x02, 1, 2, 3}},
      {"input ends inside a packet", tgaHeader(10, 4, 1, 24) + Bytes{0x03, 1, 2, 3, 4}},
      {"input ends between packets", tgaHeader(10, 4, 1, 8) + Bytes{0x81, 1}},
      {"huge image, tiny data", tgaHeader(10, 65535, 65535, 32) + Bytes{0xFF, 1, 2, 3, 4}},
      {"more pixels than runs can give", tgaHeader(11, 4000, 4000, 8) + Bytes{0xFF, 1, 0xFF, 1}},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    EXPECT_FALSE(image.loadTGA(put(row.file).c_str(), true, true)) << row.what;
    // A failed load on a fresh image must leave no block behind, even when the fault appears
    // partway through the pixel data.
    EXPECT_EQ(image.pixels, nullptr) << row.what;
  }
  ImageBuffer image;
  EXPECT_FALSE(image.loadTGA(dir.file("missing.tga").c_str(), true, false));
}

}  // namespace
