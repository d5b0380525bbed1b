/*
 * Checks the PNG writer and the two PNG readers: loadPNG, which gives 8-bit channels with gamma
 * and background applied, and loadPNGFullDepth, which gives the samples as stored. Input files are
 * put together in memory by pngFile, so a test can choose bit depth, colour type, extra chunks or
 * damage freely, and the fixture's put writes them to the scratch folder. Expected pixels are
 * written out by hand or taken from the other reader. The readers leave the level count to the
 * caller, who sets it before building mipmaps.
 */
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image.h"
#include "image_test_support.h"

namespace {

// The shift is a signed int so that the loop can end at -8. 0x5873A725 is appended as 58 73 A7 25.
void putBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written. An empty chunk such as IEND still gets a CRC over its four type bytes.
void addChunk(Bytes& png, const char* type, const Bytes& data) {
  putBE32(png, uint32_t(data.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBE32(png, uint32_t(crc32(0, &png[start], uInt(png.size() - start))));
}

// A PNG built chunk by chunk, with the given IHDR and the raw (filtered)
// scanlines compressed into one IDAT.
Bytes pngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, const Bytes& scanlines,
              const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  putBE32(ihdr, width);
  putBE32(ihdr, height);
  // The three zeros are compression method, filter method and no interlacing, which complete the
  // 13 bytes of IHDR.
  ihdr.insert(ihdr.end(), {bitDepth, colorType, 0, 0, 0});
  addChunk(png, "IHDR", ihdr);
  // Extra chunks go between IHDR and IDAT because gAMA, tRNS and bKGD have to come before the
  // image data.
  for (const auto& [type, data] : extra) addChunk(png, type, data);
  // compressBound gives the largest size the result can have. compress then stores the real size
  // in packedSize, and the block is cut to it so that the IDAT length is right.
  uLongf packedSize = compressBound(uLong(scanlines.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, scanlines.data(), uLong(scanlines.size()));
  packed.resize(packedSize);
  addChunk(png, "IDAT", packed);
  addChunk(png, "IEND", {});
  return png;
}

using PngTest = FileTest;

TEST_F(PngTest, RgbInBgrOrderRoundTripsToTheSameColours) {
  ImageBuffer image;
  image.setPixels(blockOf({10, 20, 30, 40, 50, 60}), 2, 1, FORMAT_RGB8, true, false);  // B,G,R
  std::string out = dir.file("out.png");
  // The file is read back in both orders: if writing and reading BGR both failed to swap, they
  // would still agree with each other, but the RGB read would show it.
  ASSERT_TRUE(image.savePNG(out.c_str(), false));
  ImageBuffer asRgb;
  ASSERT_TRUE(asRgb.loadPNG(out.c_str(), true, false));
  const unsigned char rgb[] = {30, 20, 10, 60, 50, 40};
  EXPECT_EQ(0, memcmp(asRgb.pixels, rgb, 6));
  ImageBuffer asBgr;
  ASSERT_TRUE(asBgr.loadPNG(out.c_str(), false, false));
  EXPECT_EQ(0, memcmp(asBgr.pixels, image.pixels, 6));
  EXPECT_EQ(asBgr.format, FORMAT_RGB8);
  EXPECT_EQ(asBgr.mipLevelCount, 0);  // the caller sets it
}

TEST_F(PngTest, ScreenshotIsAnEightBitRgbFileWithoutInterlacing) {
  ImageBuffer image;
  image.setPixels(blockOf(Bytes(4 * 3 * 3, 77)), 4, 3, FORMAT_RGB8, true, false);
  std::string out = dir.file("shot.png");
  ASSERT_TRUE(image.savePNG(out.c_str(), true));
  // Offsets follow from the 8 signature bytes and the 4 length bytes: the type is at 12, width at
  // 16 to 19 and height at 20 to 23, both big-endian, so the small sizes show in their last bytes.
  // With its CRC, IHDR ends at byte 33.
  Bytes file = readFileBytes(out);
  ASSERT_GT(file.size(), 33u);
  EXPECT_EQ(0, memcmp(&file[12], "IHDR", 4));
  EXPECT_EQ(file[19], 4);  // width
  EXPECT_EQ(file[23], 3);  // height
  EXPECT_EQ(file[24], 8);  // bit depth
  EXPECT_EQ(file[25], 2);  // colour type RGB
  EXPECT_EQ(file[28], 0);  // no interlacing
}

TEST_F(PngTest, GrayAndRgbaRoundTrip) {
  for (int format : {FORMAT_I8, FORMAT_RGBA8}) {
    Bytes pixels(3 * 2 * channelCount(format));
    // 37 is odd, so the up to 24 bytes all differ modulo 256 and a swapped or shifted channel
    // cannot go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 37);
    ImageBuffer image;
    image.setPixels(blockOf(pixels), 3, 2, format, true, false);
    std::string out = dir.file("out.png");
    ASSERT_TRUE(image.savePNG(out.c_str(), true));
    ImageBuffer back;
    ASSERT_TRUE(back.loadPNG(out.c_str(), true, false));
    EXPECT_EQ(back.format, format);
    EXPECT_EQ(0, memcmp(back.pixels, pixels.data(), pixels.size()));
  }
}

TEST_F(PngTest, WriterRefusesOtherFormatsWithoutCreatingAFile) {
  for (int format : {FORMAT_RGB565, FORMAT_I16, FORMAT_RGBA32F, FORMAT_DXT1}) {
    ImageBuffer image;
    // 64 bytes is what the largest of these formats needs: four RGBA32F pixels of 16 bytes.
    image.setPixels(blockOf(Bytes(64)), 2, 2, format, true, false);
    std::string out = dir.file("refused.png");
    EXPECT_FALSE(image.savePNG(out.c_str(), true)) << format;
    EXPECT_FALSE(fileExists(out));
  }
}

TEST_F(PngTest, GrayWithAlphaWidensToRgba) {
  // Filter byte 0, then gray/alpha pairs.
  Bytes png = pngFile(2, 1, 8, 4, {0, 100, 200, 7, 0});
  ImageBuffer image;
  ASSERT_TRUE(image.loadPNG(put(png).c_str(), false, true));
  EXPECT_EQ(image.format, FORMAT_RGBA8);
  const unsigned char rgba[] = {100, 100, 100, 200, 7, 7, 7, 0};
  EXPECT_EQ(0, memcmp(image.pixels, rgba, 8));
  // loadPNG leaves the count at 0, so it is set here before the build. Its last argument, true,
  // asked for room for the chain: 8 bytes for the 2 x 1 level and 4 for the 1 x 1 level.
  image.mipLevelCount = image.getFullMipLevelCount();
  EXPECT_TRUE(image.buildMipmaps());  // the block has room for the chain
}

TEST_F(PngTest, GrayWithTransparentValueWidensToRgba) {
  // For gray files tRNS holds one two-byte sample, here 9. The pixel equal to it gets alpha 0 and
  // the other gets 255.
  Bytes png = pngFile(2, 1, 8, 0, {0, 5, 9}, {{"tRNS", {0, 9}}});
  ImageBuffer image;
  ASSERT_TRUE(image.loadPNG(put(png).c_str(), true, false));
  EXPECT_EQ(image.format, FORMAT_RGBA8);
  const unsigned char rgba[] = {5, 5, 5, 255, 9, 9, 9, 0};
  EXPECT_EQ(0, memcmp(image.pixels, rgba, 8));
}

// Big-endian words as PNG stores them.
Bytes wordsBE(std::initializer_list<int> words) {
  Bytes out;
  // 40000 is 0x9C40 and becomes 9C 40.
  for (int w : words) out.insert(out.end(), {uint8_t(w >> 8), uint8_t(w)});
  return out;
}

// Filter type 0 means that the row is stored unfiltered, so the bytes after it are the samples
// themselves.
Bytes withFilterByte(const Bytes& row) {
  Bytes out = {0};
  out.insert(out.end(), row.begin(), row.end());
  return out;
}

// Only for images with 16-bit channels, as it reads two bytes per channel. The words come out in
// the machine's byte order, not in that of the file.
std::vector<uint16_t> wordsOf(const ImageBuffer& image) {
  std::vector<uint16_t> words(size_t(image.width) * image.height * channelCount(image.format));
  memcpy(words.data(), image.pixels, words.size() * 2);
  return words;
}

TEST_F(PngTest, FullDepthKeepsSixteenBitsAndTheEightBitReaderCutsThem) {
  struct Case {
    const char* what;
    uint8_t colorType;
    Bytes row;  // two pixels
    bool rgbOrder;
    int format;
    std::vector<uint16_t> words;
  };
  const Case cases[] = {
      {"gray", 0, wordsBE({0x1234, 0xFFFF}), true, FORMAT_I16, {0x1234, 0xFFFF}},
      {"rgb", 2, wordsBE({1, 2, 3, 40000, 50000, 60000}), true, FORMAT_RGB16, {1, 2, 3, 40000, 50000, 60000}},
      {"rgb, blue first",
       2,
       wordsBE({1, 2, 3, 40000, 50000, 60000}),
       false,
       FORMAT_RGB16,
       {3, 2, 1, 60000, 50000, 40000}},
      {"rgba", 6, wordsBE({1, 2, 3, 4, 5, 6, 7, 8}), true, FORMAT_RGBA16, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"gray with alpha",
       4,
       wordsBE({300, 65535, 9, 0}),
       true,
       FORMAT_RGBA16,
       {300, 300, 300, 65535, 9, 9, 9, 0}},
  };
  for (const Case& c : cases) {
    // put uses the same file name each time, so both readers have to run before the next case is
    // written.
    std::string path = put(pngFile(2, 1, 16, c.colorType, withFilterByte(c.row)));
    ImageBuffer image;
    ASSERT_TRUE(image.loadPNGFullDepth(path.c_str(), c.rgbOrder, false)) << c.what;
    EXPECT_EQ(image.format, c.format) << c.what;
    EXPECT_EQ(wordsOf(image), c.words) << c.what;

    ImageBuffer cut;
    ASSERT_TRUE(cut.loadPNG(path.c_str(), c.rgbOrder, false)) << c.what;
    EXPECT_EQ(cut.format, c.format == FORMAT_I16     ? FORMAT_I8
                          : c.format == FORMAT_RGB16 ? FORMAT_RGB8
                                                     : FORMAT_RGBA8);
    // The low byte is dropped: 0x1234 gives 0x12, and the small words 1 to 9 all give 0.
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(cut.pixels[i], c.words[i] >> 8) << c.what << i;
  }

  // With the chain reserved, the chain builds in the block.
  ImageBuffer chained;
  // Level 0 is 2 x 1 RGBA16, 16 bytes, and the 1 x 1 level needs 8 more.
  ASSERT_TRUE(chained.loadPNGFullDepth(put(pngFile(2, 1, 16, 4, withFilterByte(wordsBE({1, 2, 3, 4})))).c_str(),
                                       true, true));
  chained.mipLevelCount = chained.getFullMipLevelCount();
  EXPECT_TRUE(chained.buildMipmaps());
}

TEST_F(PngTest, FullDepthReadsEightBitFilesAsTheEightBitReaderDoes) {
  // 0xA5 packs eight one-bit pixels, 1 0 1 0 0 1 0 1, into a single byte, which covers unpacking
  // below eight bits. The last file covers the alpha made from tRNS.
  const Bytes files[] = {pngFile(2, 1, 8, 4, {0, 100, 200, 7, 0}),
                         pngFile(3, 1, 8, 2, withFilterByte(Bytes(9, 77))), pngFile(8, 1, 1, 0, {0, 0xA5}),
                         pngFile(2, 1, 8, 0, {0, 5, 9}, {{"tRNS", {0, 9}}})};
  for (const Bytes& file : files) {
    std::string path = put(file);
    ImageBuffer eight, full;
    ASSERT_TRUE(eight.loadPNG(path.c_str(), false, false));
    ASSERT_TRUE(full.loadPNGFullDepth(path.c_str(), false, false));
    EXPECT_EQ(full.format, eight.format);
    // Equal sizes must be established first, since the comparison below reads that many bytes from
    // both images.
    ASSERT_EQ(full.getDataSize(0, 1), eight.getDataSize(0, 1));
    EXPECT_EQ(0, memcmp(full.pixels, eight.pixels, eight.getDataSize(0, 1)));
  }
}

TEST_F(PngTest, FullDepthGivesTheStoredSamplesWhereTheColourReaderAppliesGammaAndBackground) {
  Bytes gammaOne;  // gAMA 1.0: linear samples, brightened for a 2.2 screen
  // gAMA stores the value times 100000, so the chunk data is 00 01 86 A0.
  putBE32(gammaOne, 100000);
  const struct {
    const char* what;
    Bytes file;
    std::vector<uint16_t> stored;  // what the full-depth reader gives
  } cases[] = {
      {"gray, gAMA", pngFile(2, 1, 8, 0, {0, 40, 200}, {{"gAMA", gammaOne}}), {40, 200}},
      {"gray 16, gAMA",
       pngFile(2, 1, 16, 0, withFilterByte(wordsBE({0x1234, 0xC000})), {{"gAMA", gammaOne}}),
       {0x1234, 0xC000}},
      // Fully transparent over a white background.
      {"gray with alpha, bKGD",
       pngFile(2, 1, 8, 4, {0, 40, 0, 90, 0}, {{"bKGD", {0, 255}}}),
       {40, 40, 40, 0, 90, 90, 90, 0}},
      {"rgba, bKGD",
       pngFile(1, 1, 8, 6, {0, 10, 20, 30, 0}, {{"bKGD", {0, 255, 0, 255, 0, 255}}}),
       {10, 20, 30, 0}},
  };
  for (const auto& c : cases) {
    const std::string path = put(c.file);
    ImageBuffer stored, shown;
    ASSERT_TRUE(stored.loadPNGFullDepth(path.c_str(), true, false)) << c.what;
    const bool words = stored.format == FORMAT_I16;
    std::vector<uint16_t> samples(c.stored.size());
    for (size_t i = 0; i < samples.size(); ++i) {
      // Sixteen-bit samples are joined low byte first, as a little-endian machine holds them: 34
      // 12 gives 0x1234. Only the 16-bit gray case takes this branch.
      samples[i] = words ? uint16_t(stored.pixels[2 * i] | stored.pixels[2 * i + 1] << 8) : stored.pixels[i];
    }
    EXPECT_EQ(samples, c.stored) << c.what;
    // The colour reader keeps what it did: gamma corrected or composited.
    ASSERT_TRUE(shown.loadPNG(path.c_str(), true, false)) << c.what;
    // A fully transparent 40 over white shows as 255, and gamma correction raises an opaque 40 to
    // about 110. The colour reader gives 8 bits, so a 16-bit sample is compared by its high byte.
    EXPECT_NE(shown.pixels[0], uint8_t(c.stored[0] >> (words ? 8 : 0))) << c.what;
  }
}

TEST_F(PngTest, DamagedFilesAreRejected) {
  // Each row is a filter byte and four RGB pixels, 13 bytes. Loading the intact file first shows
  // that the rejections below come from the damage and not from the way the file is built.
  Bytes good = pngFile(4, 4, 8, 2, Bytes(4 * 13, 1));
  ImageBuffer probe;
  ASSERT_TRUE(probe.loadPNG(put(good).c_str(), true, false));

  struct Row {
    const char* what;
    Bytes file;
  };
  std::vector<Row> rows;
  rows.push_back({"empty", {}});
  rows.push_back({"signature only", Bytes(good.begin(), good.begin() + 8)});
  rows.push_back({"not a PNG", Bytes(64, 'x')});
  // The last 16 bytes are the IDAT checksum and the 12-byte IEND chunk, so dropping 20 also takes
  // the last four bytes of compressed data. The next row flips the first of those same four bytes.
  rows.push_back({"cut inside IDAT", Bytes(good.begin(), good.end() - 20)});
  Bytes bad = good;
  bad[bad.size() - 20] ^= 0xFF;  // IDAT data, so its CRC no longer matches
  rows.push_back({"IDAT checksum", bad});
  // The compressed stream is whole but holds two rows where the header promises four.
  rows.push_back({"too few scanlines", pngFile(4, 4, 8, 2, Bytes(2 * 13, 1))});
  // PNG defines filter types 0 to 4 only, and 7 in the next row is not one of its bit depths.
  rows.push_back({"bad filter type", pngFile(1, 1, 8, 0, {9, 0})});
  rows.push_back({"bad bit depth", pngFile(1, 1, 7, 0, {0, 0})});
  rows.push_back({"zero width", pngFile(0, 1, 8, 0, {0})});
  // Sizes that no file of this length can fill: refused before allocating.
  rows.push_back({"huge image, tiny data", pngFile(60000, 60000, 8, 6, {0, 0, 0, 0, 0})});
  // The data holds the filter byte and all 70000 pixels, so the size alone is the reason to refuse
  // it.
  rows.push_back({"past the size limit", pngFile(70000, 1, 8, 0, Bytes(70001, 0))});
  for (const Row& row : rows) {
    ImageBuffer image;
    EXPECT_FALSE(image.loadPNG(put(row.file).c_str(), true, true)) << row.what;
    EXPECT_EQ(image.pixels, nullptr) << row.what;
    EXPECT_EQ(image.width, 0) << row.what;
  }
  ImageBuffer image;
  EXPECT_FALSE(image.loadPNG(dir.file("missing.png").c_str(), true, false));
}

// A text chunk that claims 1.4 GB in a file of 44 bytes (found by fuzzing)
// is refused before libpng allocates and clears the claim: the read, in a
// child process of its own, leaves the peak memory far below it.
TEST_F(PngTest, ChunkClaimingMoreThanTheFileCostsNoMemory) {
  Bytes good = pngFile(4, 4, 8, 2, Bytes(4 * 13, 1));
  // The signature takes 8 bytes and IHDR 25: length, type, 13 data bytes and CRC. After the false
  // length come only the type and three bytes of text, with no CRC or IEND.
  Bytes claim(good.begin(), good.begin() + 33);  // signature and IHDR
  putBE32(claim, 0x5873A725u);
  claim.insert(claim.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
  std::string path = put(claim);
  // ru_maxrss is a peak that does not fall again, so measured in the test process it would include
  // whatever earlier tests used.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ImageBuffer image;
    bool loaded = image.loadPNG(path.c_str(), true, false);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // _exit skips the destructors and exit handlers of the copied test process, which belong to
    // the parent. Status 0 needs both a refused load and a peak below 256 MiB.
    _exit(!loaded && usage.ru_maxrss < 256 * 1024 ? 0 : 1);  // ru_maxrss is in KiB
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended normally, so a child killed by a
  // signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
