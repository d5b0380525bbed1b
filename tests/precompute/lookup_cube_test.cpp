#include "precompute/lookup_cube.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/reference_lookup_cube.h"
#include "image/image_buffer.h"

namespace {

struct Faces {
  ImageBuffer images[6];
  ImageBuffer* faces[6] = {&images[0], &images[1], &images[2], &images[3], &images[4], &images[5]};
  const unsigned char* texel(int f, int j, int i) const {
    return images[f].pixels + (std::size_t(i) * images[f].width + j) * 3;
  }
};

TEST(LookupCubeTest, TexelsHoldAzimuthAndElevation) {
  Faces cube;
  computeHorizonLookupFaces(cube.faces, 256);
  for (const ImageBuffer& face : cube.images) {
    EXPECT_EQ(face.width, 256);
    EXPECT_EQ(face.height, 256);
    EXPECT_EQ(face.format, FORMAT_RGB8);
    EXPECT_EQ(face.mipLevelCount, 1);
    EXPECT_TRUE(face.ownsPixels);
  }
  // +x centre: d = (127.5, -0.5, -0.5), along +x and below the plane.
  EXPECT_EQ(cube.texel(0, 128, 128)[1], 0);
  EXPECT_EQ(cube.texel(0, 128, 128)[2], 0);
  // +z centre: almost straight up.
  for (int j : {127, 128}) {
    for (int i : {127, 128}) EXPECT_EQ(cube.texel(4, j, i)[2], 254) << j << "," << i;
  }
  // -x centre: the azimuth approaches 255.
  EXPECT_GE(cube.texel(1, 127, 127)[1], 254);
  // +y centre: d = (0.5, 127.5, -0.5): a quarter turn, 127.
  EXPECT_EQ(cube.texel(2, 128, 128)[1], 127);
  // +x, top left corner (h, h, h): 45 degrees up at azimuth 45 degrees.
  EXPECT_EQ(cube.texel(0, 0, 0)[1], 63);
  EXPECT_EQ(cube.texel(0, 0, 0)[2], 147);  // sin(asin(1/sqrt(3))) * 255 = 147.2

  for (int f = 0; f < 6; f++) {
    for (int i = 0; i < 256 * 256; i++) {
      ASSERT_EQ(cube.images[f].pixels[3 * i], 0) << "face " << f;
      if (f == 5) {
        ASSERT_EQ(cube.images[f].pixels[3 * i + 2], 0);
      }
    }
  }
}

TEST(LookupCubeTest, ShippedFormEqualsTheTexelByTexelFill) {
  const struct { int size, threads; } cases[] = {{256, 0}, {64, 1}, {7, 3}, {2, 0}, {1, 0}};
  for (const auto& c : cases) {
    Faces cube;
    computeHorizonLookupFaces(cube.faces, c.size, c.threads);
    std::vector<unsigned char> plain(std::size_t(c.size) * c.size * 3);
    for (int f = 0; f < 6; f++) {
      referenceLookupFace(plain.data(), f, c.size);
      EXPECT_EQ(std::memcmp(cube.images[f].pixels, plain.data(), plain.size()), 0)
          << "size " << c.size << " face " << f;
    }
  }
}

TEST(LookupCubeTest, OddFacesHoldTheAxesThemselves) {
  // With an odd size the centres are the axes: straight up has the full
  // elevation (no NaN from its zero azimuth vector); straight along -x the
  // azimuth is pi / 3.1415927 * 255, just short of 255.
  Faces cube;
  computeHorizonLookupFaces(cube.faces, 5);
  EXPECT_EQ(cube.texel(4, 2, 2)[2], 255);
  EXPECT_EQ(cube.texel(5, 2, 2)[2], 0);
  EXPECT_EQ(cube.texel(1, 2, 2)[1], 254);
  EXPECT_EQ(cube.texel(0, 2, 2)[1], 0);
}

}  // namespace
