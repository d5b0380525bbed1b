#include "precompute/horizon_map.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/reference_horizon_map.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"

namespace {

// An owned FORMAT_I8 image of w x h bytes made by texel(x, y).
template <typename Texel>
void makeHeights(ImageBuffer& image, int w, int h, Texel texel) {
  // Allocated with malloc and handed over as owned, so nothing here frees it.
  auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(w) * h));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) bytes[y * w + x] = static_cast<unsigned char>(texel(x, y));
  }
  image.setPixels(bytes, w, h, FORMAT_I8, true, false);
}

// The same with 16-bit heights.
template <typename Texel>
void makeWordHeights(ImageBuffer& image, int w, int h, Texel texel) {
  // Two bytes per height; the image keeps them behind a byte pointer, which readers cast back.
  auto* words = static_cast<std::uint16_t*>(std::malloc(std::size_t(w) * h * 2));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) words[y * w + x] = static_cast<std::uint16_t>(texel(x, y));
  }
  image.setPixels(reinterpret_cast<unsigned char*>(words), w, h, FORMAT_I16, true, false);
}

unsigned char at(const VolumeBuffer& v, int k, int j, int d) {
  // Slices lie one after another, with rows inside them. On a 64 by 64 map, column 9, row 20,
  // slice 1 is byte (64 + 20) * 64 + 9 = 5385.
  return v.pixels[(std::size_t(d) * v.height + j) * v.width + k];
}

TEST(HorizonMapTest, SpikeRaisesTheHorizonOfItsNeighbours) {
  ImageBuffer heights;
  makeHeights(heights, 64, 64, [](int x, int y) { return x == 10 && y == 20 ? 255 : 0; });
  VolumeBuffer map;
  ASSERT_TRUE(computeHorizonMap(map, heights, 64, 64, 16, 0.12f));
  EXPECT_EQ(map.width, 64);
  EXPECT_EQ(map.height, 64);
  EXPECT_EQ(map.depth, 16);
  EXPECT_EQ(map.format, FORMAT_I8);
  EXPECT_EQ(map.mipLevelCount, 1);
  EXPECT_TRUE(map.ownsPixels);

  struct Case {
    int k, j, d, expected;
  };
  const Case cases[] = {
      {9, 20, 0, 254},    // one step along +x
      {9, 20, 8, 109},    // along -x, after wrapping, at step 64
      {11, 20, 8, 254},   // one step along -x
      {10, 19, 4, 254},   // one step along +y
      {10, 21, 12, 254},  // one step along -y
      {10, 20, 0, 0},     // the spike itself sees nothing higher
      {9, 20, 4, 0},      // looking past it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(map, c.k, c.j, c.d), c.expected) << c.k << "," << c.j << " slice " << c.d;
  }
  for (std::size_t i = 0; i < 64 * 64 * 16; i++) ASSERT_LT(map.pixels[i], 255) << i;
}

TEST(HorizonMapTest, StepsAndStartsFollowTheGrid) {
  // A low spike tells the distances apart: 10 texels high seen from 1 and
  // from sqrt(2) (the diagonal step) give different bytes.
  auto expected = [](double distance) {
    // The slope is rounded to float before it is scaled. The bytes must match exactly, so the
    // order of roundings is part of the expected value. Distance 1 gives slope 1.2 and byte 195;
    // the diagonal gives about 0.849 and byte 164.
    float slope = static_cast<float>(10 / distance);
    return static_cast<int>(std::sin(std::atan(double(slope * 0.12f))) * 255);
  };
  ImageBuffer small;
  makeHeights(small, 64, 64, [](int x, int y) { return x == 10 && y == 20 ? 10 : 0; });
  VolumeBuffer map;
  ASSERT_TRUE(computeHorizonMap(map, small, 64, 64, 16, 0.12f));
  EXPECT_EQ(at(map, 9, 20, 0), expected(1.0));
  EXPECT_EQ(at(map, 9, 19, 2), expected(std::sqrt(2.0)));
  EXPECT_EQ(at(map, 11, 21, 10), expected(std::sqrt(2.0)));
  EXPECT_EQ(at(map, 11, 19, 6), expected(std::sqrt(2.0)));

  // On a 512 x 512 map a 64 x 64 grid starts its rays at texels (8k, 8j).
  ImageBuffer large;
  // Grid point (10, 20) starts at texel (80, 160), so the spike in column 81 is exactly one step
  // along +x.
  makeHeights(large, 512, 512, [](int x, int y) { return x == 81 && y == 160 ? 10 : 0; });
  ASSERT_TRUE(computeHorizonMap(map, large, 64, 64, 16, 0.12f));
  EXPECT_EQ(at(map, 10, 20, 0), expected(1.0));
  EXPECT_EQ(at(map, 10, 20, 8), 0);  // 256 steps back along -x stay short of it

  // Wrapping: from column 0 looking along -x the first step samples column
  // 0 itself, the second column w - 1.
  ImageBuffer edge;
  makeHeights(edge, 64, 64, [](int x, int y) { return x == 63 && y == 5 ? 10 : 0; });
  ASSERT_TRUE(computeHorizonMap(map, edge, 64, 64, 16, 0.12f));
  // Reaching the last column takes two steps, so the slope is 10 / 2 * 0.12 = 0.6 and the byte
  // 131.
  EXPECT_EQ(at(map, 0, 5, 8), expected(2.0));
}

// The elevation byte is 255 sin(atan(slope * scale)) truncated, also where
// the sine is exactly a multiple of 1/255 (x = 0.75 gives 0.6 = 153/255,
// x = 1.875 gives 15/17 = 225/255) and where it nears 1.
TEST(HorizonMapTest, TheElevationByteIsTheTruncatedSineOfTheSlopesAngle) {
  ImageBuffer heights;
  makeHeights(heights, 16, 16, [](int x, int y) { return x == 5 && y == 5 ? 1 : 0; });
  for (float scale : {0.12f, 0.75f, 1.875f, 0.5f, 3.0f, 1e-3f, 1e6f, 3e38f}) {
    VolumeBuffer map;
    ASSERT_TRUE(computeHorizonMap(map, heights, 16, 16, 16, scale));
    // One height step one texel away along +x: the slope is 1.
    int expected = std::min(254, static_cast<int>(std::sin(std::atan(double(1.0f * scale))) * 255));
    EXPECT_EQ(at(map, 4, 5, 0), expected) << "scale " << scale;
  }
}

TEST(HorizonMapTest, FlatMapsHaveNoHorizon) {
  // Only differences in height may count, so the lowest, a middle and the highest level must all
  // give zeros.
  for (int level : {0, 131, 255}) {
    ImageBuffer heights;
    makeHeights(heights, 32, 16, [level](int, int) { return level; });
    VolumeBuffer map;
    ASSERT_TRUE(computeHorizonMap(map, heights, 16, 8, 16, 0.16f));
    for (int i = 0; i < 16 * 8 * 16; i++) ASSERT_EQ(map.pixels[i], 0) << "level " << level;
  }
}

TEST(HorizonMapTest, RefusesEmptyAndNonGrayHeights) {
  VolumeBuffer map;
  auto* kept = static_cast<unsigned char*>(std::malloc(8));
  std::memset(kept, 7, 8);
  map.setPixels(kept, 2, 2, 2, FORMAT_I8, true, false);

  ImageBuffer empty;
  EXPECT_FALSE(computeHorizonMap(map, empty, 64, 64, 16, 0.12f));
  ImageBuffer colour;
  colour.setPixels(static_cast<unsigned char*>(std::calloc(4 * 4, 3)), 4, 4, FORMAT_RGB8, true, false);
  EXPECT_FALSE(computeHorizonMap(map, colour, 64, 64, 16, 0.12f));
  EXPECT_EQ(map.pixels, kept);
  EXPECT_EQ(map.width, 2);
}

unsigned randomHeight(unsigned& state) {
  // Unsigned arithmetic wraps by definition, so the same start value gives the same heights on
  // every platform. The result comes from the upper half, as the low bits of such a generator
  // repeat quickly.
  state = state * 1103515245u + 12345u;
  return (state >> 16) & 255;
}

TEST(HorizonMapTest, ShippedFormEqualsTheRayMarch) {
  struct Case {
    const char* what;
    int w, h, W, H, D;
    float scale;
    int threads;
    int (*texel)(int x, int y);
  };
  static unsigned seed;
  const Case cases[] = {
      {"random 256 x 256", 256, 256, 64, 64, 16, 0.12f, 0, [](int, int) { return int(randomHeight(seed)); }},
      {"smooth 512 x 512", 512, 512, 64, 64, 16, 0.16f, 3,
       [](int x, int y) { return int(127.5 + 60 * std::sin(x * 0.05) + 60 * std::cos(y * 0.037 + x * 0.01)); }},
      {"all zero", 64, 64, 32, 32, 16, 0.12f, 1, [](int, int) { return 0; }},
      {"non-square bricks, odd grid", 100, 60, 48, 20, 7, 0.16f, 2,
       [](int x, int y) { return (y % 15 < 2 || (x + (y / 15) * 25) % 50 < 2) ? 20 : 180; }},
      {"single row, steep", 90, 1, 30, 3, 5, 4.0f, 0, [](int x, int) { return (x * 37) % 256; }},
  };
  for (const Case& c : cases) {
    seed = 12345;
    ImageBuffer heights;
    makeHeights(heights, c.w, c.h, c.texel);
    VolumeBuffer map;
    ASSERT_TRUE(computeHorizonMap(map, heights, c.W, c.H, c.D, c.scale, c.threads)) << c.what;
    std::vector<unsigned char> plain(std::size_t(c.W) * c.H * c.D);
    referenceHorizonMap(plain.data(), heights.pixels, c.w, c.h, c.W, c.H, c.D, c.scale);
    EXPECT_EQ(std::memcmp(map.pixels, plain.data(), plain.size()), 0) << c.what;
  }
}

TEST(HorizonMapTest, WordHeightsAndOtherStepCountsEqualTheRayMarch) {
  struct Case {
    const char* what;
    int w, h, W, H, D, steps;
    float scale;
    int threads;
    int (*texel)(int x, int y);
  };
  static unsigned seed;
  const Case cases[] = {
      {"random words 128 x 96", 128, 96, 32, 24, 16, 256, 0.12f, 0,
       [](int, int) { return int(randomHeight(seed) * 257 + randomHeight(seed)); }},
      {"smooth words, 300 x 200, 40 steps", 300, 200, 75, 50, 12, 40, 0.16f, 3,
       [](int x, int y) { return int(32767.5 + 16000 * std::sin(x * 0.05) * std::cos(y * 0.07)); }},
      {"words on a 2 x 2 map, 1000 steps", 2, 2, 1, 1, 8, 1000, 0.12f, 1,
       [](int x, int y) { return x == 1 && y == 0 ? 65535 : 100; }},
      {"one step", 16, 16, 16, 16, 4, 1, 0.12f, 0, [](int x, int y) { return (x * 7919 + y * 104729) % 65536; }},
  };
  for (const Case& c : cases) {
    seed = 99;
    ImageBuffer heights;
    makeWordHeights(heights, c.w, c.h, c.texel);
    HorizonMapSettings settings;
    settings.width = c.W;
    settings.height = c.H;
    settings.depth = c.D;
    settings.heightScale = c.scale;
    settings.steps = c.steps;
    settings.threadCount = c.threads;
    VolumeBuffer map;
    ASSERT_TRUE(computeHorizonMap(map, heights, settings)) << c.what;
    std::vector<unsigned char> plain(std::size_t(c.W) * c.H * c.D);
    referenceHorizonMap(plain.data(), reinterpret_cast<const std::uint16_t*>(heights.pixels), c.w, c.h, c.W, c.H,
                        c.D, c.scale, c.steps);
    EXPECT_EQ(std::memcmp(map.pixels, plain.data(), plain.size()), 0) << c.what;

    // The same steps over the heights cut to bytes: the byte path takes the
    // step count too.
    ImageBuffer bytes;
    const std::uint16_t* words = reinterpret_cast<const std::uint16_t*>(heights.pixels);
    makeHeights(bytes, c.w, c.h, [&](int x, int y) { return words[y * c.w + x] >> 8; });
    ASSERT_TRUE(computeHorizonMap(map, bytes, settings)) << c.what;
    referenceHorizonMap(plain.data(), bytes.pixels, c.w, c.h, c.W, c.H, c.D, c.scale, c.steps);
    EXPECT_EQ(std::memcmp(map.pixels, plain.data(), plain.size()), 0) << c.what << ", bytes";
  }
}

// A far-only map leaves out the samples nearer than `nearest` and is the
// plain march that skips them, byte for byte; on maps with relief near
// every texel it is lower than the full map somewhere and never higher.
TEST(HorizonMapTest, FarOnlyMapsEqualTheRayMarchThatSkipsNearSamples) {
  struct Case {
    const char* what;
    int w, h, W, H, D, steps;
    float nearest;
    bool words;
  };
  const Case cases[] = {
      {"the demo's grid, near 4", 256, 256, 64, 64, 16, 256, 4, false},
      {"near 8, 24 directions", 128, 128, 32, 32, 24, 256, 8, false},
      {"near 1.5: diagonal steps of 1.41 left out, axis steps of 1 too", 64, 64, 64, 64, 8, 64, 1.5f, false},
      {"words, near 3.2", 96, 80, 24, 20, 16, 200, 3.2f, true},
      {"nearer than the ray is long: nothing counts", 32, 32, 8, 8, 8, 10, 20, false},
  };
  static unsigned seed;
  for (const Case& c : cases) {
    seed = 777;
    ImageBuffer heights;
    if (c.words)
      makeWordHeights(heights, c.w, c.h,
                      [](int, int) { return int(randomHeight(seed) * 257 + randomHeight(seed)); });
    else makeHeights(heights, c.w, c.h, [](int, int) { return int(randomHeight(seed)); });
    HorizonMapSettings settings;
    settings.width = c.W;
    settings.height = c.H;
    settings.depth = c.D;
    settings.steps = c.steps;
    settings.heightScale = 0.16f;
    VolumeBuffer full, far;
    ASSERT_TRUE(computeHorizonMap(full, heights, settings)) << c.what;
    settings.nearest = c.nearest;
    ASSERT_TRUE(computeHorizonMap(far, heights, settings)) << c.what;
    const std::size_t size = std::size_t(c.W) * c.H * c.D;
    std::vector<unsigned char> plain(size);
    if (c.words)
      referenceHorizonMap(plain.data(), reinterpret_cast<const std::uint16_t*>(heights.pixels), c.w, c.h, c.W,
                          c.H, c.D, settings.heightScale, c.steps, c.nearest);
    else
      referenceHorizonMap(plain.data(), heights.pixels, c.w, c.h, c.W, c.H, c.D, settings.heightScale, c.steps,
                          c.nearest);
    EXPECT_EQ(std::memcmp(far.pixels, plain.data(), size), 0) << c.what;
    long lower = 0, higher = 0;
    for (std::size_t i = 0; i < size; i++) {
      lower += far.pixels[i] < full.pixels[i];
      higher += far.pixels[i] > full.pixels[i];
    }
    EXPECT_GT(lower, 0) << c.what;
    EXPECT_EQ(higher, 0) << c.what;
  }
}

// Maps of one size share their direction tables: bakes of several sizes,
// heights and settings, interleaved, each equal the ray march of their own
// (more sizes than are kept, so some tables are made again).
TEST(HorizonMapTest, MapsBakedOneAfterAnotherEachEqualTheirOwnRayMarch) {
  struct Bake {
    int w, h, W, H, D, steps;
    float nearest;
    int salt;
  };
  const Bake bakes[] = {
      {64, 64, 16, 16, 16, 64, 0, 1}, {64, 64, 16, 16, 16, 64, 0, 2}, {48, 32, 12, 8, 8, 40, 0, 3},
      {64, 64, 16, 16, 16, 64, 3, 4}, {64, 64, 32, 16, 16, 64, 0, 5}, {64, 64, 16, 16, 12, 64, 0, 6},
      {64, 64, 16, 16, 16, 30, 0, 7}, {48, 32, 12, 8, 8, 40, 0, 8},   {64, 64, 16, 16, 16, 64, 0, 9},
  };
  for (const Bake& b : bakes) {
    ImageBuffer heights;
    const int salt = b.salt;
    makeHeights(heights, b.w, b.h,
                [salt](int x, int y) { return (x * 7919 + y * 104729 + salt * 31337) % 256; });
    HorizonMapSettings settings;
    settings.width = b.W;
    settings.height = b.H;
    settings.depth = b.D;
    settings.steps = b.steps;
    settings.nearest = b.nearest;
    VolumeBuffer map;
    ASSERT_TRUE(computeHorizonMap(map, heights, settings)) << "bake " << salt;
    std::vector<unsigned char> plain(std::size_t(b.W) * b.H * b.D);
    referenceHorizonMap(plain.data(), heights.pixels, b.w, b.h, b.W, b.H, b.D, settings.heightScale, b.steps,
                        b.nearest);
    EXPECT_EQ(std::memcmp(map.pixels, plain.data(), plain.size()), 0) << "bake " << salt;
  }
}

// 255 * 257 = 65535, so multiplying by 257 stretches the byte range exactly over the word range
// and both images describe the same surface.
TEST(HorizonMapTest, WordsOf257TimesAByteGiveTheBytesMap) {
  static unsigned seed = 5;
  ImageBuffer bytes, words;
  makeHeights(bytes, 64, 48, [](int, int) { return int(randomHeight(seed)); });
  // Reads the finished byte image instead of drawing new random numbers, which would give
  // different heights.
  makeWordHeights(words, 64, 48, [&](int x, int y) { return bytes.pixels[y * 64 + x] * 257; });
  VolumeBuffer fromBytes, fromWords;
  ASSERT_TRUE(computeHorizonMap(fromBytes, bytes, 16, 12, 16, 0.12f));
  ASSERT_TRUE(computeHorizonMap(fromWords, words, 16, 12, 16, 0.12f));
  EXPECT_EQ(std::memcmp(fromBytes.pixels, fromWords.pixels, 16 * 12 * 16), 0);
}

TEST(HorizonMapTest, WordPrecisionBelowOneByteStillCasts) {
  // A ramp of 0 ... 255 words along x: cut to bytes it is flat (all 0) and
  // casts nothing; as words it rises 1/257 step per texel, so every texel
  // but the highest sees higher ground along +x (slice 0).
  ImageBuffer words, bytes;
  makeWordHeights(words, 256, 4, [](int x, int) { return x; });
  makeHeights(bytes, 256, 4, [](int x, int) { return x >> 8; });
  VolumeBuffer fine, coarse;
  HorizonMapSettings settings;
  settings.width = 256;
  settings.height = 4;
  settings.depth = 4;
  // Neighbouring texels then differ by a slope of 300 / 257, about 1.17, which gives a byte near
  // 193, well clear of zero.
  settings.heightScale = 300.0f;  // so that 1/257 of a step is a clear slope
  ASSERT_TRUE(computeHorizonMap(fine, words, settings));
  ASSERT_TRUE(computeHorizonMap(coarse, bytes, settings));
  for (int i = 0; i < 256 * 4 * 4; i++) ASSERT_EQ(coarse.pixels[i], 0) << i;
  for (int k = 0; k < 255; k++) EXPECT_GT(at(fine, k, 0, 0), 0) << k;
  EXPECT_EQ(at(fine, 255, 0, 0), 0);  // the top sees only lower ground
  // With four slices each is a quarter turn, so slice 2 looks along -x and wraps from column 0 to
  // the highest column.
  EXPECT_GT(at(fine, 0, 0, 2), 0);    // the foot sees the top across the edge
}

TEST(HorizonMapTest, ProgressOfOneCallCountsEveryRow) {
  ImageBuffer heights;
  makeHeights(heights, 64, 64, [](int x, int y) { return (x * y) & 255; });
  // Three threads may report at the same time and out of order, so the counters are atomic.
  std::atomic<int> calls{0}, last{0}, total{0};
  const ProgressObserver observer = [&](int done, int all) {
    calls++;
    int seen = last.load();
    // Keeps the largest count seen. A failed exchange reloads seen with the current value, so the
    // loop ends when this call's count is stored or another thread's is at least as large.
    while (done > seen && !last.compare_exchange_weak(seen, done)) {
    }
    total = all;
  };
  HorizonMapSettings settings;
  settings.width = 16;
  settings.height = 8;
  settings.depth = 6;
  settings.threadCount = 3;
  // Only the address is stored, so the observer must outlive the computation.
  settings.progress = &observer;
  VolumeBuffer map;
  ASSERT_TRUE(computeHorizonMap(map, heights, settings));
  // One report for each row of each slice: 8 rows times 6 slices make 48, and all have arrived by
  // the time the call returns.
  EXPECT_EQ(calls, 8 * 6);
  EXPECT_EQ(last, 8 * 6);
  EXPECT_EQ(total, 8 * 6);
}

}  // namespace
