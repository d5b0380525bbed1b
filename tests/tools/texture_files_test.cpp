// The material textures and the sprite as the demo reads them.
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image/image_buffer.h"
#include "tools/run_tree.h"

namespace {

struct MaterialCase {
  const char* name;
  bool mortarIsGrey;  // brick: the low mortar is grey against coloured bricks
};

const MaterialCase kMaterials[] = {{"brick01", true}, {"laying_rock7", false}, {"StoneWall_1-4", false}};

void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

long fileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

class MaterialFiles : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(MaterialFiles, ColourMapIsDxt1WithAFullMipChain) {
  std::string path = runTreeFile(std::string("Textures/") + GetParam().name + ".dds");
  ImageBuffer colour;
  ASSERT_TRUE(colour.loadDDS(path.c_str(), false, true));
  EXPECT_EQ(colour.format, FORMAT_DXT1);
  EXPECT_EQ(colour.width, 512);
  EXPECT_EQ(colour.height, 512);
  EXPECT_EQ(colour.mipLevelCount, 10);
  // Exactly the header and every level down to 1 x 1: nothing missing, nothing after.
  EXPECT_EQ(size_t(fileSize(path)), 128 + colour.getDataSize(0, 10));
}

// Opposite edges continue each other: the step across the wrap is no larger
// than a typical step between neighbouring rows or columns inside the map.
TEST_P(MaterialFiles, HeightMapIsTileableGrey256) {
  ImageBuffer height;
  ASSERT_TRUE(height.load(runTreeFile(std::string("Textures/") + GetParam().name + "Bump.png").c_str(),
                          ORDER_RGB, MIPMAPS_NONE));
  ASSERT_EQ(height.format, FORMAT_I8);
  ASSERT_EQ(height.width, 256);
  ASSERT_EQ(height.height, 256);
  const unsigned char* h = height.getLevelPixels(0);
  auto at = [&](int x, int y) { return int(h[(y & 255) * 256 + (x & 255)]); };
  double inside = 0, seamRows = 0, seamColumns = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 255; ++b)
      inside += std::abs(at(a, b) - at(a, b + 1)) + std::abs(at(b, a) - at(b + 1, a));
    seamRows += std::abs(at(a, 255) - at(a, 0));
    seamColumns += std::abs(at(255, a) - at(0, a));
  }
  inside /= 2.0 * 256 * 255;
  EXPECT_LT(seamRows / 256, 2.0 * inside + 1.0);
  EXPECT_LT(seamColumns / 256, 2.0 * inside + 1.0);
  // The relief uses the byte range: grooves well below the faces.
  int lo = 255, hi = 0;
  for (int i = 0; i < 256 * 256; ++i) {
    lo = std::min(lo, int(h[i]));
    hi = std::max(hi, int(h[i]));
  }
  EXPECT_GT(hi - lo, 120);
}

// Colour texel (x, y) belongs to height texel (x / 2, y / 2): the grooves are
// darker (or, for the brick's mortar, greyer) than the faces around them.
TEST_P(MaterialFiles, ColourAndHeightAgree) {
  const MaterialCase& m = GetParam();
  ImageBuffer colour, height;
  ASSERT_TRUE(colour.loadDDS(runTreeFile(std::string("Textures/") + m.name + ".dds").c_str(), false, false));
  ASSERT_TRUE(
      height.load(runTreeFile(std::string("Textures/") + m.name + "Bump.png").c_str(), ORDER_RGB, MIPMAPS_NONE));
  ASSERT_EQ(colour.format, FORMAT_DXT1);
  std::vector<unsigned char> rgba(512 * 512 * 4);
  squish::DecompressImage(rgba.data(), 512, 512, colour.getLevelPixels(0), squish::kDxt1);
  const unsigned char* h = height.getLevelPixels(0);
  double lowLuma = 0, highLuma = 0, lowChroma = 0, highChroma = 0;
  int low = 0, high = 0;
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const unsigned char* c = &rgba[(y * 512 + x) * 4];
      double luma = (0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]) / 255.0;
      double chroma = (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]})) / 255.0;
      int ht = h[(y / 2) * 256 + x / 2];
      if (ht < 70) {
        lowLuma += luma;
        lowChroma += chroma;
        ++low;
      } else if (ht > 160) {
        highLuma += luma;
        highChroma += chroma;
        ++high;
      }
    }
  }
  ASSERT_GT(low, 512 * 512 / 50) << "hardly any grooves";
  ASSERT_GT(high, 512 * 512 / 4) << "hardly any faces";
  lowLuma /= low, highLuma /= high, lowChroma /= low, highChroma /= high;
  if (m.mortarIsGrey) {
    EXPECT_LT(lowChroma, 0.12);
    EXPECT_GT(highChroma, lowChroma + 0.15);
  } else {
    EXPECT_LT(lowLuma, highLuma - 0.12);
  }
}

INSTANTIATE_TEST_SUITE_P(Castle, MaterialFiles, ::testing::ValuesIn(kMaterials),
                         [](const ::testing::TestParamInfo<MaterialCase>& tested) {
                           return testNameOf(tested.param.name);
                         });

// The sprite is a soft round glow: brightest in the middle, falling off
// steadily, black at the rim and beyond, so additive drawing shows no square.
TEST(SpriteFile, IsASoftRoundGlow) {
  ImageBuffer sprite;
  ASSERT_TRUE(sprite.load(runTreeFile("Textures/Particle.png").c_str(), ORDER_RGB, MIPMAPS_NONE));
  ASSERT_EQ(sprite.format, FORMAT_RGB8);
  ASSERT_EQ(sprite.width, sprite.height);
  const int n = sprite.width;
  ASSERT_EQ(n & (n - 1), 0) << "power-of-two size";
  const unsigned char* p = sprite.getLevelPixels(0);
  auto red = [&](int x, int y) { return int(p[(y * n + x) * 3]); };
  EXPECT_GT(red(n / 2, n / 2), 200);
  for (int x = n / 2; x + 1 < n; ++x) EXPECT_GE(red(x, n / 2), red(x + 1, n / 2)) << x;
  EXPECT_GT(red(n * 5 / 8, n / 2), 20) << "a soft falloff, not a dot";
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(red(i, 0), 0);
    EXPECT_EQ(red(0, i), 0);
    EXPECT_EQ(red(i, i), red(n - 1 - i, i)) << "symmetric";
  }
}

}  // namespace
