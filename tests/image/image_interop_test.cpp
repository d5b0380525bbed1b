// Files written by ImageMagick (fixtures/, see its README) decode to the
// pixels ImageMagick itself decodes them to, allowing for the transforms our
// readers apply: 16-bit channels cut to their high byte, compositing onto a
// bKGD background, gamma correction for a 2.2 screen, TGA 5-bit channels
// widened by a shift.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block_decoder.h"
#include "image/image.h"
#include "imagemagick.h"

namespace {

const std::string kFixtures = HD_IMAGE_FIXTURES;

enum class Expect {
  Same,        // ImageMagick's pixels as they are
  Background,  // composited onto the background colour
  Gamma,       // linear file (gAMA 1.0) corrected for a 2.2 screen
  GammaBackground,
  FiveBits,  // only the top five bits of each colour channel
};

struct Case {
  const char* file;
  int format;
  int tolerance;
  Expect expect = Expect::Same;
  int background[3] = {0, 0, 0};
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.file; }

// What our reader must give for one ImageMagick RGBA pixel, as 4 channels.
void expectedPixel(const Case& c, const unsigned char* im, double out[4]) {
  const double a = im[3] / 255.0;
  for (int k = 0; k < 3; ++k) {
    double v = im[k];
    switch (c.expect) {
      case Expect::Same:
        break;
      case Expect::Background:
        v = v * a + c.background[k] * (1 - a);
        break;
      case Expect::Gamma:
        v = 255 * std::pow(v / 255, 1 / 2.2);
        break;
      case Expect::GammaBackground: {
        // Composited in the file's linear 8-bit samples, then corrected.
        int linear = (im[k] * im[3] + c.background[k] * (255 - im[3]) + 127) / 255;
        v = 255 * std::pow(linear / 255.0, 1 / 2.2);
        break;
      }
      case Expect::FiveBits:
        v = double(im[k] & 0xF8);
        break;
    }
    out[k] = v;
  }
  out[3] = im[3];
}

// Compares every pixel of our image (rgbOrder true) with ImageMagick's.
void compareWithImageMagick(const Case& c, const ImageBuffer& ours, const DecodedImage& im,
                            const unsigned char* level0) {
  ASSERT_TRUE(im.ok()) << "ImageMagick could not decode " << c.file;
  ASSERT_EQ(ours.format, c.format);
  ASSERT_EQ(ours.width, im.width);
  ASSERT_EQ(ours.height, im.height);
  const int channels = channelCount(c.format);
  const bool hasAlpha = channels == 4;
  for (int i = 0; i < im.width * im.height; ++i) {
    double expected[4];
    expectedPixel(c, &im.rgba[size_t(i) * 4], expected);
    const unsigned char* p = level0 + size_t(i) * channels;
    for (int k = 0; k < 4; ++k) {
      if (k == 3 && !hasAlpha) {
        // Without alpha in our image the file must be opaque, or composited.
        if (c.expect == Expect::Same) {
          ASSERT_EQ(im.rgba[size_t(i) * 4 + 3], 255) << "pixel " << i;
        }
        continue;
      }
      const int ourValue = channels == 1 ? p[0] : p[k];
      if (channels == 1 && k == 3) continue;
      const int difference = int(std::lround(std::abs(ourValue - expected[k])));
      ASSERT_LE(difference, c.tolerance)
          << "pixel " << i << " channel " << k << ": ours " << ourValue << ", expected " << expected[k];
    }
  }
}

class PngInterop : public ::testing::TestWithParam<Case> {};

TEST_P(PngInterop, DecodesLikeImageMagick) {
  const Case& c = GetParam();
  const std::string path = kFixtures + "/png/" + c.file;
  ImageBuffer image;
  ASSERT_TRUE(image.loadPNG(path.c_str(), true, false));
  // Our reader corrects a file's gamma itself: compare with the stored samples.
  const bool gamma = c.expect == Expect::Gamma || c.expect == Expect::GammaBackground;
  compareWithImageMagick(c, image, decodeWithImageMagick(path, gamma ? "-set colorspace sRGB" : ""),
                         image.pixels);

  // The other colour order holds the same pixels with red and blue exchanged.
  ImageBuffer bgr;
  ASSERT_TRUE(bgr.loadPNG(path.c_str(), false, false));
  const int channels = channelCount(c.format);
  for (int i = 0; i < image.width * image.height; ++i) {
    const unsigned char* p = image.pixels + size_t(i) * channels;
    const unsigned char* q = bgr.pixels + size_t(i) * channels;
    ASSERT_EQ(p[0], q[channels >= 3 ? 2 : 0]) << i;
    if (channels == 4) {
      ASSERT_EQ(p[3], q[3]) << i;
    }
  }
}

// 16-bit files lose their low byte where ImageMagick rounds: 1 apart at most.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PngInterop,
    ::testing::Values(
        Case{"gray1.png", FORMAT_I8, 0}, Case{"gray2.png", FORMAT_I8, 0}, Case{"gray4.png", FORMAT_I8, 0},
        Case{"gray8.png", FORMAT_I8, 0}, Case{"gray16.png", FORMAT_I8, 1},
        Case{"gray8_trns.png", FORMAT_RGBA8, 0}, Case{"gray_alpha8.png", FORMAT_RGBA8, 0},
        Case{"gray_alpha16.png", FORMAT_RGBA8, 1}, Case{"rgb8.png", FORMAT_RGB8, 0},
        Case{"rgb16.png", FORMAT_RGB8, 1}, Case{"rgb8_trns.png", FORMAT_RGBA8, 0},
        Case{"palette1.png", FORMAT_RGB8, 0}, Case{"palette2.png", FORMAT_RGB8, 0},
        Case{"palette4.png", FORMAT_RGB8, 0}, Case{"palette8.png", FORMAT_RGB8, 0},
        Case{"palette8_trns.png", FORMAT_RGBA8, 0}, Case{"rgba8.png", FORMAT_RGBA8, 0},
        Case{"rgba16.png", FORMAT_RGBA8, 1}, Case{"gray1_interlaced.png", FORMAT_I8, 0},
        Case{"palette4_interlaced.png", FORMAT_RGB8, 0}, Case{"rgb8_interlaced.png", FORMAT_RGB8, 0},
        Case{"gray_alpha8_interlaced.png", FORMAT_RGBA8, 0}, Case{"rgba16_interlaced.png", FORMAT_RGBA8, 1},
        Case{"rgba8_bkgd.png", FORMAT_RGB8, 1, Expect::Background, {32, 128, 64}},
        Case{"gray_alpha8_bkgd.png", FORMAT_I8, 1, Expect::Background, {200, 200, 200}},
        Case{"rgb8_gama.png", FORMAT_RGB8, 1, Expect::Gamma},
        Case{"rgba8_gama_bkgd.png", FORMAT_RGB8, 1, Expect::GammaBackground, {32, 128, 64}}));

class TgaInterop : public ::testing::TestWithParam<Case> {};

TEST_P(TgaInterop, DecodesLikeImageMagick) {
  const Case& c = GetParam();
  const std::string path = kFixtures + "/tga/" + c.file;
  ImageBuffer image;
  ASSERT_TRUE(image.loadTGA(path.c_str(), true, false));
  compareWithImageMagick(c, image, decodeWithImageMagick(path), image.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TgaInterop,
    ::testing::Values(Case{"rgb24.tga", FORMAT_RGB8, 0}, Case{"rgb24_rle.tga", FORMAT_RGB8, 0},
                      Case{"rgb24_topdown.tga", FORMAT_RGB8, 0}, Case{"rgba32.tga", FORMAT_RGBA8, 0},
                      Case{"rgba32_rle.tga", FORMAT_RGBA8, 0}, Case{"mapped8.tga", FORMAT_RGB8, 0},
                      Case{"mapped8_rle.tga", FORMAT_RGB8, 0}, Case{"gray8.tga", FORMAT_I8, 0},
                      Case{"gray8_rle.tga", FORMAT_I8, 0}, Case{"rgb16.tga", FORMAT_RGBA8, 0, Expect::FiveBits},
                      Case{"rgb16_rle.tga", FORMAT_RGBA8, 0, Expect::FiveBits}));

struct DdsCase {
  const char* file;
  int format;
  int levels;  // read with wantMipmaps
  int tolerance;
};

std::ostream& operator<<(std::ostream& out, const DdsCase& c) { return out << c.file; }

class DdsInterop : public ::testing::TestWithParam<DdsCase> {};

TEST_P(DdsInterop, DecodesLikeImageMagick) {
  const DdsCase& c = GetParam();
  const std::string path = kFixtures + "/dds/" + c.file;
  ImageBuffer image;
  ASSERT_TRUE(image.loadDDS(path.c_str(), true, true));
  EXPECT_EQ(image.mipLevelCount, c.levels);

  // The chain accounts for every byte of the file after the header.
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  fseek(file, 0, SEEK_END);
  EXPECT_EQ(size_t(ftell(file)), 128 + image.getDataSize(0, image.mipLevelCount));
  fclose(file);

  std::vector<unsigned char> level0;
  const unsigned char* pixels = image.pixels;
  if (c.format == FORMAT_DXT1 || c.format == FORMAT_DXT5) {
    level0 = blocks::decode(image.pixels, image.width, image.height, c.format == FORMAT_DXT5);
    pixels = level0.data();
  }
  Case compared{c.file, c.format == FORMAT_RGB8 ? FORMAT_RGB8 : FORMAT_RGBA8, c.tolerance};
  ImageBuffer view;  // the decoded level 0 in the shape compareWithImageMagick reads
  view.width = image.width, view.height = image.height, view.format = compared.format;
  compareWithImageMagick(compared, view, decodeWithImageMagick(path), pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DdsInterop,
    ::testing::Values(DdsCase{"dxt1.dds", FORMAT_DXT1, 1, 0}, DdsCase{"dxt5.dds", FORMAT_DXT5, 1, 0},
                      DdsCase{"dxt1_mips.dds", FORMAT_DXT1, 5, 0}, DdsCase{"dxt5_mips.dds", FORMAT_DXT5, 5, 0},
                      DdsCase{"rgb24.dds", FORMAT_RGB8, 1, 0}, DdsCase{"rgba32.dds", FORMAT_RGBA8, 1, 0},
                      DdsCase{"rgb24_mips.dds", FORMAT_RGB8, 5, 0},
                      DdsCase{"rgba32_mips.dds", FORMAT_RGBA8, 5, 0}));

}  // namespace
