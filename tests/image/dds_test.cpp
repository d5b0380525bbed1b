/*
 * Checks loading and saving of DDS files for 2D images and volumes against exact header fields and
 * texel bytes. Input files are assembled in memory with a 128-byte header, put on disk and loaded;
 * files the writers produce are read back raw and, in the round trips, through the loader too.
 * Refusals are tested for what they leave behind: a failed load must leave the buffer empty, and a
 * failed save must leave no file. Block sizes are worked out from the mip chain, so the counts in
 * the tests depend on the image sizes beside them.
 */
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image_test_support.h"

namespace {

// Puts the value together from single bytes, lowest first, so neither the host's byte order nor
// alignment matters. The file must hold offset + 4 bytes; callers check its size first.
uint32_t field(const Bytes& file, size_t offset) {
  return uint32_t(file[offset]) | uint32_t(file[offset + 1]) << 8 | uint32_t(file[offset + 2]) << 16 |
         uint32_t(file[offset + 3]) << 24;
}

// The inverse of field: 0x01020304 is stored as 04 03 02 01.
void setField(Bytes& file, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
}

// A DDS header written the way other programs write one, followed by
// dataBytes bytes counting up from 0.
Bytes ddsFile(uint32_t width, uint32_t height, uint32_t mipCount, const char* fourCC, uint32_t bitCount,
              size_t dataBytes, uint32_t depth = 0) {
  // Flags at 8 and 80, the pitch at 20, the colour masks from 92 and the caps at 108 are not
  // filled in, so the loader has to accept files without relying on them.
  Bytes file(128 + dataBytes);
  memcpy(file.data(), "DDS ", 4);
  setField(file, 4, 124);
  setField(file, 12, height);
  setField(file, 16, width);
  setField(file, 24, depth);
  setField(file, 28, mipCount);
  setField(file, 76, 32);
  // With a null fourCC the code is left unset and the format has to come from the bit count.
  if (fourCC) memcpy(&file[84], fourCC, 4);
  setField(file, 88, bitCount);
  // The values are 1, 8, 15 and so on, modulo 256. As 7 is odd, all 256 values occur before the
  // pattern repeats, so data read from a slightly wrong offset does not match.
  for (size_t i = 0; i < dataBytes; ++i) file[128 + i] = uint8_t(i * 7 + 1);
  return file;
}

using DdsTest = FileTest;

TEST_F(DdsTest, Dxt1ChainIsReadWhenMipmapsAreWanted) {
  // DXT1 takes 8 bytes per 4x4 block: 64 x 64 blocks are 32768 bytes, then 8192, 2048, 512, 128,
  // 32, and 8 for each of the 4x4, 2x2 and 1x1 levels, 43704 in all.
  Bytes file = ddsFile(256, 256, 9, "DXT1", 0, 43704);
  std::string path = put(file);
  ImageBuffer image;
  ASSERT_TRUE(image.loadDDS(path.c_str(), false, true));
  EXPECT_EQ(image.format, FORMAT_DXT1);
  EXPECT_EQ(image.mipLevelCount, 9);
  EXPECT_EQ(image.getDataSize(0, image.mipLevelCount), 43704u);
  EXPECT_EQ(0, memcmp(image.pixels, &file[128], 43704));

  // Loads into the same buffer again, so the nine levels of the first load must give way to the
  // single one asked for.
  ASSERT_TRUE(image.loadDDS(path.c_str(), false, false));
  EXPECT_EQ(image.mipLevelCount, 1);
  EXPECT_EQ(image.getDataSize(0, image.mipLevelCount), 32768u);
}

TEST_F(DdsTest, FormatsByFourCCThenBitCount) {
  struct Row {
    const char* fourCC;
    uint32_t bitCount;
    int format;
  };
  // The first row sets both fields to show that a known fourCC wins over the bit count. The last
  // three have neither a known code nor a usable bit count, and must be refused with the format
  // still FORMAT_NONE.
  const Row rows[] = {
      {"DXT1", 32, FORMAT_DXT1},    {"DXT3", 0, FORMAT_DXT3},   {"DXT5", 0, FORMAT_DXT5},
      {nullptr, 16, FORMAT_RGB565}, {nullptr, 24, FORMAT_RGB8}, {nullptr, 32, FORMAT_RGBA8},
      {nullptr, 8, FORMAT_NONE},    {"DXT2", 0, FORMAT_NONE},   {nullptr, 0, FORMAT_NONE},
  };
  for (const Row& row : rows) {
    // 64 bytes cover the largest row, 4x4 at 32 bits per texel, so no row fails for want of data.
    std::string path = put(ddsFile(4, 4, 0, row.fourCC, row.bitCount, 64));
    ImageBuffer image;
    EXPECT_EQ(image.loadDDS(path.c_str(), false, false), row.format != FORMAT_NONE) << row.bitCount;
    EXPECT_EQ(image.format, row.format);
  }
}

TEST_F(DdsTest, RgbOrderSwapsOnReadAndTheWriteGivesTheSameData) {
  // 3 x 2 texels of 3 bytes make 18. The 9-byte rows follow each other without padding to a
  // multiple of four, which an odd width would bring to light.
  Bytes file = ddsFile(3, 2, 0, nullptr, 24, 18);
  std::string path = put(file);
  ImageBuffer image;
  ASSERT_TRUE(image.loadDDS(path.c_str(), true, false));
  ASSERT_EQ(image.format, FORMAT_RGB8);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(image.pixels[3 * i + 0], file[128 + 3 * i + 2]);
    EXPECT_EQ(image.pixels[3 * i + 1], file[128 + 3 * i + 1]);
    EXPECT_EQ(image.pixels[3 * i + 2], file[128 + 3 * i + 0]);
  }
  Bytes before(image.pixels, image.pixels + 18);
  std::string out = dir.file("out.dds");
  // The image is in exchanged order after the load, so the save has to exchange it again to give
  // the file's own order.
  ASSERT_TRUE(image.saveDDS(out.c_str(), true));
  Bytes written = readFileBytes(out);
  ASSERT_EQ(written.size(), file.size());
  // Only the texels are compared: the writer fills in header fields that ddsFile leaves unset.
  EXPECT_EQ(0, memcmp(&written[128], &file[128], 18));
  EXPECT_EQ(0, memcmp(image.pixels, before.data(), 18));  // exchanged back after the write
}

TEST_F(DdsTest, WriterHeaderFields) {
  ImageBuffer image;
  // The chain is 8x4, 4x2, 2x1 and 1x1: 43 texels or 172 bytes, which fit in the 256 given here.
  image.setPixels(countingBlock(8 * 4 * 4 * 2), 8, 4, FORMAT_RGBA8, true, true);
  std::string out = dir.file("out.dds");
  ASSERT_TRUE(image.saveDDS(out.c_str(), false));
  Bytes file = readFileBytes(out);
  ASSERT_EQ(file.size(), 128u + image.getDataSize(0, 4));
  EXPECT_EQ(0, memcmp(file.data(), "DDS ", 4));
  struct Row {
    size_t offset;
    uint32_t value;
  };
  // Offset 20 holds the bytes of level 0 alone, 8 * 4 * 4 = 128, not of the chain. The masks from
  // 92 on put red in the third byte of a texel and blue in the first.
  const Row rows[] = {{4, 124},         {8, 0x000A1007},   {12, 4},           {16, 8},
                      {20, 128},        {24, 0},           {28, 4},           {76, 32},
                      {80, 0x40},       {84, 0},           {88, 32},          {92, 0x00FF0000},
                      {96, 0x0000FF00}, {100, 0x000000FF}, {104, 0xFF000000}, {108, 0x00401008},
                      {112, 0}};
  for (const Row& row : rows) EXPECT_EQ(field(file, row.offset), row.value) << row.offset;
  EXPECT_EQ(0, memcmp(&file[128], image.pixels, file.size() - 128));

  image.setPixels(countingBlock(8 * 4 * 3), 8, 4, FORMAT_RGB8, true, false);
  ASSERT_TRUE(image.saveDDS(out.c_str(), false));
  file = readFileBytes(out);
  EXPECT_EQ(field(file, 28), 0u);  // one level is written as 0
  EXPECT_EQ(field(file, 88), 24u);
}

TEST_F(DdsTest, CompressedAnd565ImagesRoundTrip) {
  struct Row {
    int format;
    uint32_t bitCount, fourCC, pixelFlags;
  };
  // The fourCC column is the four letters read as a little-endian number: 0x31545844 is stored as
  // 44 58 54 31, which is "DXT1".
  const Row rows[] = {
      {FORMAT_DXT1, 0, 0x31545844, 0x4},
      {FORMAT_DXT5, 0, 0x35545844, 0x4},
      {FORMAT_RGB565, 16, 0, 0x40},
  };
  for (const Row& row : rows) {
    ImageBuffer image;
    // Size and format are set by hand first because getDataSize needs them to tell how large a
    // block setPixels is to be given.
    image.width = 12;
    image.height = 8;
    image.format = row.format;
    size_t bytes = image.getDataSize(0, ImageBuffer::kAllLevels);
    image.setPixels(countingBlock(bytes), 12, 8, row.format, true, true);
    std::string out = dir.file("out.dds");
    ASSERT_TRUE(image.saveDDS(out.c_str(), true));
    Bytes file = readFileBytes(out);
    EXPECT_EQ(field(file, 84), row.fourCC);
    EXPECT_EQ(field(file, 88), row.bitCount);
    EXPECT_EQ(field(file, 80), row.pixelFlags);
    ImageBuffer back;
    // Both the save and this load ask for the exchange. Comparing the result alone would not
    // reveal two exchanges that cancel out, but for these formats neither must happen.
    ASSERT_TRUE(back.loadDDS(out.c_str(), true, true));
    EXPECT_EQ(back.format, row.format);
    EXPECT_EQ(back.mipLevelCount, 4);
    EXPECT_EQ(0, memcmp(back.pixels, image.pixels, bytes));  // 565 is never swapped
  }
}

TEST_F(DdsTest, WriterRefusesOtherFormatsWithoutCreatingAFile) {
  for (int format : {FORMAT_I8, FORMAT_RGBA32F, FORMAT_I16, FORMAT_D16}) {
    ImageBuffer image;
    // 64 bytes is what the largest of these formats, RGBA32F, needs for 2 x 2 texels.
    image.setPixels(countingBlock(64), 2, 2, format, true, false);
    std::string out = dir.file("refused.dds");
    EXPECT_FALSE(image.saveDDS(out.c_str(), false)) << format;
    // The format has to be refused before the file is opened for writing, or an empty file would
    // stay behind.
    EXPECT_FALSE(fileExists(out));
  }
}

TEST_F(DdsTest, UncompressedImageGetsRoomForTheChain) {
  // The file holds level 0 only, 16 * 16 * 4 = 1024 bytes, with a mip count of 0. The loader
  // reports one level although it was asked for mipmaps; the rest are built by the caller.
  std::string path = put(ddsFile(16, 16, 0, nullptr, 32, 1024));
  ImageBuffer image;
  ASSERT_TRUE(image.loadDDS(path.c_str(), false, true));
  EXPECT_EQ(image.mipLevelCount, 1);
  // Room for the chain: building it in place must stay inside the block
  // (the sanitizer build checks this).
  EXPECT_TRUE(image.buildMipmaps());
  EXPECT_EQ(image.mipLevelCount, 5);
}

TEST_F(DdsTest, FileCountOfOneReadsOneLevel) {
  // 128 bytes are the 16 blocks of level 0. Asking for mipmaps must not make the loader expect
  // levels that the file does not claim.
  std::string path = put(ddsFile(16, 16, 1, "DXT1", 0, 128));
  ImageBuffer image;
  ASSERT_TRUE(image.loadDDS(path.c_str(), false, true));
  EXPECT_EQ(image.mipLevelCount, 1);
}

TEST_F(DdsTest, DamagedImageFilesAreRejected) {
  // Four 16-byte blocks for 8x8, then one block each for 4x4, 2x2 and 1x1, so every cut below
  // falls at a known place in the chain.
  Bytes good = ddsFile(8, 8, 4, "DXT5", 0, 64 + 16 + 16 + 16);
  struct Row {
    const char* what;
    Bytes file;
    bool wantMipmaps;
  };
  std::vector<Row> rows;
  rows.push_back({"empty", {}, false});
  rows.push_back({"short header", Bytes(good.begin(), good.begin() + 127), false});
  rows.push_back({"level 0 one byte short", Bytes(good.begin(), good.begin() + 128 + 63), false});
  // Level 0 is whole here; mipmaps are asked for so that the missing last byte matters.
  rows.push_back({"chain one byte short", Bytes(good.begin(), good.end() - 1), true});
  Bytes bad = good;
  bad[0] = 'X';
  rows.push_back({"magic", bad, false});
  bad = good;
  setField(bad, 16, 0);
  rows.push_back({"zero width", bad, false});
  bad = good;
  setField(bad, 12, 0x80000000u);
  rows.push_back({"huge height", bad, false});
  // Width times height times 4 does not fit in 64 bits at these values, so the size has to be
  // limited before it is multiplied out.
  bad = ddsFile(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, 32, 64);
  rows.push_back({"all sizes at their maximum", bad, true});
  // 65536 * 65536 * 4 is 2^34 bytes, which becomes 0 in 32-bit arithmetic and would then seem to
  // fit the 64 bytes present.
  bad = ddsFile(65536, 65536, 0, nullptr, 32, 64);
  rows.push_back({"plausible sizes, no data", bad, true});
  for (const Row& row : rows) {
    std::string path = put(row.file);
    ImageBuffer image;
    EXPECT_FALSE(image.loadDDS(path.c_str(), false, row.wantMipmaps)) << row.what;
    EXPECT_EQ(image.pixels, nullptr) << row.what;
    EXPECT_EQ(image.width, 0) << row.what;
  }
  ImageBuffer image;
  EXPECT_FALSE(image.loadDDS(dir.file("missing.dds").c_str(), false, false));
}

TEST_F(DdsTest, HorizonVolumeRoundTrip) {
  VolumeBuffer volume;
  // One byte per texel: 64 * 64 * 16 = 65536.
  volume.setPixels(countingBlock(65536), 64, 64, 16, FORMAT_I8, true, false);
  std::string out = dir.file("hzMap0.dds");
  ASSERT_TRUE(volume.saveDDS(out.c_str()));
  Bytes file = readFileBytes(out);
  ASSERT_EQ(file.size(), 128u + 65536u);
  EXPECT_EQ(0, memcmp(file.data(), "DDS ", 4));
  EXPECT_EQ(field(file, 24), 16u);
  EXPECT_EQ(field(file, 28), 0u);
  EXPECT_EQ(field(file, 88), 8u);
  EXPECT_EQ(field(file, 80), 0x00020000u);
  EXPECT_EQ(field(file, 92), 0xFFu);
  EXPECT_EQ(field(file, 108), 0x1000u);
  EXPECT_EQ(field(file, 112), 0x00200000u);

  VolumeBuffer back;
  ASSERT_TRUE(back.loadDDS(out.c_str()));
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 64);
  EXPECT_EQ(back.depth, 16);
  EXPECT_EQ(back.format, FORMAT_I8);
  EXPECT_EQ(back.mipLevelCount, 1);
  EXPECT_EQ(0, memcmp(back.pixels, volume.pixels, 65536));
}

TEST_F(DdsTest, VolumeChainAndColourRoundTrip) {
  for (int format : {FORMAT_I8, FORMAT_RGB8, FORMAT_RGBA8}) {
    VolumeBuffer volume;
    // The chain is 4x2x8, 2x1x4, 1x1x2 and 1x1x1, or 75 texels. Depth is the longest side and
    // alone decides that there are four levels.
    volume.width = 4, volume.height = 2, volume.depth = 8, volume.format = format;
    size_t bytes = volume.getDataSize(0, VolumeBuffer::kAllLevels);
    volume.setPixels(countingBlock(bytes), 4, 2, 8, format, true, true);
    std::string out = dir.file("v.dds");
    ASSERT_TRUE(volume.saveDDS(out.c_str()));
    VolumeBuffer back;
    ASSERT_TRUE(back.loadDDS(out.c_str())) << format;
    EXPECT_EQ(back.format, format);
    EXPECT_EQ(back.mipLevelCount, 4);
    EXPECT_EQ(0, memcmp(back.pixels, volume.pixels, bytes));
  }
}

TEST_F(DdsTest, VolumeWriterRefusesFormatsItCannotTellApart) {
  // FORMAT_I32F takes 4 bytes per texel just as FORMAT_RGBA8 does, so a bit count of 32 cannot say
  // which of the two a file holds.
  for (int format : {FORMAT_I16, FORMAT_RGBA16, FORMAT_I32F, FORMAT_DXT1}) {
    VolumeBuffer volume;
    volume.setPixels(countingBlock(256), 2, 2, 2, format, true, false);
    std::string out = dir.file("refused.dds");
    EXPECT_FALSE(volume.saveDDS(out.c_str())) << format;
    EXPECT_FALSE(fileExists(out));
  }
}

TEST_F(DdsTest, WritersRefuseMoreBytesThanTheReadersTake) {
  // 2 GiB and 4 GiB of texels: past what an int counts, and past what the
  // readers take. The block is never read, so a small one stands in.
  unsigned char stand_in[16] = {};
  std::string out = dir.file("huge.dds");
  for (int depth : {32, 64}) {
    VolumeBuffer volume;
    // The buffer must not own the block, which lives on the stack. The sizes come to 2^31 and 2^32
    // bytes, the second of which is 0 when cut to 32 bits.
    volume.setPixels(stand_in, 8192, 8192, depth, FORMAT_I8, false, false);
    EXPECT_EQ(volume.getDataSize(0, 1), size_t(8192) * 8192 * depth);
    // Cleared first so that the EFBIG seen below comes from this save and not from an earlier
    // call.
    errno = 0;
    EXPECT_FALSE(volume.saveDDS(out.c_str())) << depth;
    EXPECT_EQ(errno, EFBIG);
    EXPECT_FALSE(fileExists(out)) << "a header without its texels";
  }
  ImageBuffer image;
  image.setPixels(stand_in, 32768, 32768, FORMAT_RGBA8, false, false);
  EXPECT_EQ(image.getDataSize(0, 1), size_t(32768) * 32768 * 4);
  EXPECT_FALSE(image.saveDDS(out.c_str(), true));
  EXPECT_FALSE(fileExists(out));
}

TEST_F(DdsTest, DamagedVolumeFilesAreRejected) {
  // Levels of 4x4x2, 2x2x1 and 1x1x1 at one byte per texel: 32 + 4 + 1 = 37 bytes. Each row below
  // changes one field of this valid file, so a refusal is due to that field.
  Bytes good = ddsFile(4, 4, 3, nullptr, 8, 16 * 2 + 4 * 1 + 1, 2);
  {
    std::string path = put(good);
    VolumeBuffer volume;
    ASSERT_TRUE(volume.loadDDS(path.c_str()));  // the unchanged file is fine
  }
  struct Row {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  // A mip count of 4 is one more than a 4x4x2 volume has. A width of 8 needs 64 bytes for level 0
  // alone, more than the 37 present.
  const Row rows[] = {
      {"magic", 0, 0x20534445}, {"header size", 4, 0},        {"zero width", 16, 0},
      {"zero depth", 24, 0},    {"huge depth", 24, 1u << 20}, {"mip count past chain", 28, 4},
      {"bit count 16", 88, 16}, {"bit count 0", 88, 0},       {"wider than the data", 16, 8},
  };
  for (const Row& row : rows) {
    Bytes bad = good;
    setField(bad, row.offset, row.value);
    std::string path = put(bad);
    VolumeBuffer volume;
    EXPECT_FALSE(volume.loadDDS(path.c_str())) << row.what;
    EXPECT_EQ(volume.pixels, nullptr);
    EXPECT_EQ(volume.width, 0);
  }
  // Cuts the file to nothing, to part of the header, and to one byte less than the last level
  // needs.
  for (size_t size : {size_t(0), size_t(100), good.size() - 1}) {
    std::string path = put(Bytes(good.begin(), good.begin() + long(size)));
    VolumeBuffer volume;
    EXPECT_FALSE(volume.loadDDS(path.c_str())) << size;
  }
  VolumeBuffer volume;
  EXPECT_FALSE(volume.loadDDS(dir.file("missing.dds").c_str()));
}

}  // namespace
