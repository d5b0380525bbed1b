/*
 * Checks the noise tables, the noise functions built on them and the 128-cubed volume made from
 * their output. The tables are global and initNoise overwrites them from the generator it is
 * given, so each test that reads them fills them first with a fresh PseudoRandom. Expected values
 * come from replaying the draws, from properties of gradient noise, or from the plain
 * voxel-by-voxel reference. Many comparisons are exact, so even a change in the order of float
 * operations can make them fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo/noise_volume.h"
#include "support/reference_noise.h"
#include "image/volume_buffer.h"

namespace {

// Pins absolute values. The table test replays its draws from the same class, so it would still
// pass if the generator changed.
TEST(NoiseTest, GeneratorRepeatsTheRuntimeSequence) {
  PseudoRandom random;
  EXPECT_EQ(random.draw(), 41);
  EXPECT_EQ(random.draw(), 18467);
  EXPECT_EQ(random.draw(), 6334);
  EXPECT_EQ(random.draw(), 26500);
}

// Maps a draw to the range -1 to 4095/4096 in steps of 1/4096. The first draw, 41, gives (41 -
// 4096) / 4096, about -0.99.
float coordinate(int draw) { return static_cast<float>(draw % 8192 - 4096) / 4096.0f; }

TEST(NoiseTest, TablesFollowTheDrawOrder) {
  PseudoRandom random;
  initNoise(random);

  // Replay the sequence: six draws per entry, then the shuffle.
  PseudoRandom replay;
  std::vector<int> perm(4096);
  for (int i = 0; i < 4096; i++) {
    perm[i] = i;
    float g1 = coordinate(replay.draw());
    // The initialisers of one declaration run from left to right, which fixes the order of the
    // draws. As arguments of a single call their order would be unspecified.
    double x2 = coordinate(replay.draw()), y2 = coordinate(replay.draw());
    double x3 = coordinate(replay.draw()), y3 = coordinate(replay.draw());
    double z3 = coordinate(replay.draw());
    ASSERT_EQ(noiseGrad1[i], g1) << i;
    double l2 = std::sqrt(x2 * x2 + y2 * y2), l3 = std::sqrt(x3 * x3 + y3 * y3 + z3 * z3);
    ASSERT_NEAR(noiseGrad2[i].x, x2 / l2, 1e-6) << i;
    ASSERT_NEAR(noiseGrad2[i].y, y2 / l2, 1e-6) << i;
    ASSERT_NEAR(noiseGrad3[i].x, x3 / l3, 1e-6) << i;
    ASSERT_NEAR(noiseGrad3[i].y, y3 / l3, 1e-6) << i;
    ASSERT_NEAR(noiseGrad3[i].z, z3 / l3, 1e-6) << i;
  }
  // The partner is drawn from all 4096 entries, not just those up to i, so the usual form of this
  // shuffle would give another permutation.
  for (int i = 4095; i > 0; i--) std::swap(perm[i], perm[replay.draw() % 4096]);
  for (int i = 0; i < 4096; i++) ASSERT_EQ(noisePerm[i], perm[i]) << i;
  // Equal states prove that initNoise took exactly 6 * 4096 + 4095 = 28671 draws, none more after
  // the shuffle.
  EXPECT_EQ(random.state, replay.state);

  // The tables repeat after 4096 entries and go two further, to 8194 in all. An entry of at most
  // 4095 plus a coordinate of at most 255 can therefore index them without another wrap.
  for (int i = 0; i < 4098; i++) {
    ASSERT_EQ(noisePerm[4096 + i], noisePerm[i]);
    ASSERT_EQ(noiseGrad1[4096 + i], noiseGrad1[i]);
    ASSERT_EQ(noiseGrad3[4096 + i].z, noiseGrad3[i].z);
  }
}

TEST(NoiseTest, ASecondInitialisationGivesNewTables) {
  PseudoRandom random;
  initNoise(random);
  std::vector<int> first(noisePerm, noisePerm + 4096);
  initNoise(random);
  EXPECT_NE(std::vector<int>(noisePerm, noisePerm + 4096), first);
}

TEST(NoiseTest, NoiseVanishesAtLatticePoints) {
  PseudoRandom random;
  initNoise(random);
  const float points[][3] = {{0, 0, 0}, {3, -7, 12}, {255, 256, -256}, {-4000, 17, 1}};
  for (const auto& p : points) EXPECT_EQ(noise3(p[0], p[1], p[2]), 0.0f) << p[0];
  EXPECT_NE(noise3(0.5f, 0.25f, 0.75f), 0.0f);
  // The lattice repeats every 256 units: 256.5 is 0.5 + 256 and -255.25 is 0.75 - 256. These
  // values are exact in float, so the results must be equal to the last bit.
  EXPECT_EQ(noise3(0.5f, 0.25f, 0.75f), noise3(256.5f, 0.25f, -255.25f));
}

TEST(NoiseTest, SlopeAtALatticePointIsItsGradient) {
  // Near lattice point q the noise is G[P[P[qx] + qy] + qz] . (r - q).
  PseudoRandom random;
  initNoise(random);
  const int points[][3] = {{3, -7, 12}, {0, 0, 0}, {200, 31, 255}};
  // A power of two, so that adding it to these coordinates or subtracting it loses nothing to
  // rounding.
  const float e = 1.0f / 256;
  for (const auto& q : points) {
    const float x = float(q[0]), y = float(q[1]), z = float(q[2]);
    // The mask also wraps negative coordinates: -7 & 255 is 249.
    const Vector3& g = noiseGrad3[noisePerm[noisePerm[q[0] & 255] + (q[1] & 255)] + (q[2] & 255)];
    EXPECT_NEAR((noise3(x + e, y, z) - noise3(x - e, y, z)) / (2 * e), g.x, 0.01) << q[0];
    EXPECT_NEAR((noise3(x, y + e, z) - noise3(x, y - e, z)) / (2 * e), g.y, 0.01) << q[0];
    EXPECT_NEAR((noise3(x, y, z + e) - noise3(x, y, z - e)) / (2 * e), g.z, 0.01) << q[0];
  }
}

TEST(NoiseTest, TileNoiseRepeatsAtItsPeriods) {
  PseudoRandom random;
  initNoise(random);
  // Three different periods, so an axis that wrapped with the period of another would show.
  const float w = 40.44f, h = 20.22f, d = 5.055f;
  const float samples[][2] = {{0.3f, 1.7f}, {4.9f, 0.0f}, {2.5f, 3.3f}};
  for (const auto& s : samples) {
    EXPECT_EQ(tileNoise3(0, s[0], s[1], w, h, d), tileNoise3(w, s[0], s[1], w, h, d));
    EXPECT_EQ(tileNoise3(s[0], 0, s[1], w, h, d), tileNoise3(s[0], h, s[1], w, h, d));
    EXPECT_EQ(tileNoise3(s[0], s[1], 0, w, h, d), tileNoise3(s[0], s[1], d, w, h, d));
  }
}

TEST(NoiseTest, OctavesRunFromTheFirstFrequencyDownToOne) {
  PseudoRandom random;
  initNoise(random);
  const float x = 0.7f, y = 1.9f, z = 2.3f, p = 3.37f;
  float expected = 0;
  // Each octave scales the coordinates and the periods by its frequency and divides the result by
  // it. Halving 1.5 gives 0.75, below 1, which ends the sum. The terms are added in this order
  // because float sums depend on it.
  for (float f : {12.0f, 6.0f, 3.0f, 1.5f}) {
    expected = expected + tileNoise3(f * x, f * y, f * z, f * p, f * p, f * p) / f;
  }
  EXPECT_EQ(fractalTileNoise3(x, y, z, p, p, p, 12), expected);
  // Below 1 the first octave is still added.
  EXPECT_EQ(fractalTileNoise3(x, y, z, p, p, p, 0.5f),
            tileNoise3(0.5f * x, 0.5f * y, 0.5f * z, 0.5f * p, 0.5f * p, 0.5f * p) / 0.5f);
}

TEST(NoiseTest, RowWiseSlicesEqualTheVoxelByVoxelForm) {
  PseudoRandom random;
  initNoise(random);
  const int slices[] = {0, 1, 64, 127};
  std::vector<unsigned char> fast(128 * 128), plain(128 * 128);
  for (int z : slices) {
    computeNoiseSlices(fast.data(), z, 1, 1);
    referenceNoiseSlices(plain.data(), z, 1);
    ASSERT_EQ(fast, plain) << "slice " << z;
  }
  // The thread count changes nothing; a later stretch of the sequence neither
  // breaks the match.
  initNoise(random);
  std::vector<unsigned char> threaded(128 * 128 * 3), single(128 * 128 * 3);
  computeNoiseSlices(threaded.data(), 30, 3, 3);
  computeNoiseSlices(single.data(), 30, 3, 1);
  EXPECT_EQ(threaded, single);
  // Slice 31 is the second of the three computed from 30 on, so it starts 128 * 128 bytes into the
  // block.
  referenceNoiseSlices(plain.data(), 31, 1);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), single.begin() + 128 * 128));
}

TEST(NoiseTest, StretchSpreadsBytesToTheFullRange) {
  struct Case {
    std::vector<unsigned char> in, out;
  };
  // The result is (v - lo) * 255 / (hi - lo), rounded down: 5 between 3 and 7 gives 510 / 4 = 127.
  // Equal bytes have no range to divide by and stay as they are.
  const Case cases[] = {
      {{3, 5, 7}, {0, 127, 255}},
      {{9, 9, 9}, {9, 9, 9}},
      {{0, 255, 128}, {0, 255, 128}},
      {{100, 101}, {0, 255}},
  };
  for (Case c : cases) {
    stretchNoiseBytes(c.in.data(), c.in.size());
    EXPECT_EQ(c.in, c.out);
  }
}

TEST(NoiseTest, VolumeIsTheStretchedNoiseWithBothExtremes) {
  PseudoRandom random;
  initNoise(random);
  VolumeBuffer volume;
  computeNoiseVolume(volume, 0);
  ASSERT_NE(volume.pixels, nullptr);
  EXPECT_EQ(volume.width, 128);
  EXPECT_EQ(volume.height, 128);
  EXPECT_EQ(volume.depth, 128);
  EXPECT_EQ(volume.format, FORMAT_I8);
  EXPECT_EQ(volume.mipLevelCount, 1);
  const int size = 128 * 128 * 128;
  const unsigned char* zero = std::find(volume.pixels, volume.pixels + size, 0);
  const unsigned char* full = std::find(volume.pixels, volume.pixels + size, 255);
  ASSERT_NE(zero, volume.pixels + size);
  ASSERT_NE(full, volume.pixels + size);

  // The extremes before the stretch sit where the volume holds 0 and 255;
  // with them, whole slices must be the stretch of their raw noise.
  const int sliceSize = 128 * 128;
  // Only the lowest raw value maps to 0 and only the highest to 255, because one step of raw value
  // moves the result by at least 1. The first 0 and the first 255 therefore lead back to the raw
  // extremes.
  const int zeroSlice = static_cast<int>(zero - volume.pixels) / sliceSize;
  const int fullSlice = static_cast<int>(full - volume.pixels) / sliceSize;
  std::vector<unsigned char> raw(sliceSize);
  referenceNoiseSlices(raw.data(), zeroSlice, 1);
  // Must be read before the next call, which reuses the buffer for another slice.
  const unsigned lo = raw[(zero - volume.pixels) % sliceSize];
  referenceNoiseSlices(raw.data(), fullSlice, 1);
  const unsigned hi = raw[(full - volume.pixels) % sliceSize];
  ASSERT_LT(lo, hi);
  for (int z : {zeroSlice, fullSlice, 0}) {
    referenceNoiseSlices(raw.data(), z, 1);
    for (int i = 0; i < sliceSize; i++) {
      // These bounds come first because the arithmetic below is unsigned: a raw value under lo
      // would wrap to a huge number.
      ASSERT_GE(raw[i], lo);
      ASSERT_LE(raw[i], hi);
      ASSERT_EQ(volume.pixels[z * sliceSize + i], (raw[i] * 255 - lo * 255) / (hi - lo))
          << "slice " << z << " texel " << i;
    }
  }
}

}  // namespace
