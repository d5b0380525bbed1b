// The exact march against slopes worked out by hand on small height fields.
#include "demo/exact_self_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kScale = 0.12;

// A 16 x 16 flat field (or 256 x 256) with chosen texels raised.
struct Field {
  explicit Field(int size = 16) : bytes(size * size, 0) {
    field.heights = bytes.data();
    field.width = field.height = size;
  }
  Field& raise(int column, int row, int h) {
    bytes[row * field.width + column] = static_cast<unsigned char>(h);
    return *this;
  }
  std::vector<unsigned char> bytes;
  HeightField field;
};

TEST(ExactSelfShadow, HeightsWrapAroundTheMap) {
  Field f;
  f.raise(15, 0, 7).raise(0, 15, 9);
  EXPECT_EQ(f.field.at(-1, 0), 7);
  EXPECT_EQ(f.field.at(15, 16), 7);
  EXPECT_EQ(f.field.at(32, -1), 9);
  EXPECT_EQ(f.field.at(3, 3), 0);
}

// Each case: a start, a direction and one raised texel; the slope is the
// texel's rise times the scale over the distance to the middle of the
// ray's chord through it, derived in the comment.
struct SlopeCase {
  const char* what;
  double x, y, dirX, dirY;
  int column, row, h;
  double slope;
};

const SlopeCase kSlopeCases[] = {
    // Along +x from 3.5: column 10 spans 6.5 ... 7.5.
    {"along +x", 3.5, 5.5, 1, 0, 10, 5, 200, 200 * kScale / 7},
    // Along -x the ray wraps: from 3.5 down to 0, then 16 ... 11, where
    // column 10 spans 3.5 + 5 ... 3.5 + 6.
    {"along -x, wrapping", 3.5, 5.5, -1, 0, 10, 5, 200, 200 * kScale / 9},
    // Along +y with a direction that is not of unit length: row 9 spans
    // 9 - 2.25 ... 10 - 2.25.
    {"along +y", 4.5, 2.25, 0, 3, 4, 9, 50, 50 * kScale / 7.25},
    // At 45 degrees from a texel's middle the ray runs through corners: the
    // diagonal texel (3, 3) spans 2.5 ... 3.5 diagonals.
    {"diagonal", 0.5, 0.5, 1, 1, 3, 3, 100, 100 * kScale / (3 * std::sqrt(2.0))},
    // Direction (2, 1) from (0.5, 0.5): x = 1 at t = 0.25 sqrt5, y = 1 at
    // 0.5 sqrt5, x = 2 at 0.75 sqrt5; texel (1, 1) spans 0.5 ... 0.75 sqrt5.
    {"shallow", 0.5, 0.5, 2, 1, 1, 1, 50, 50 * kScale / (0.625 * std::sqrt(5.0))},
    // The same ray leaves row 0 at x = 1.5: texel (2, 0) is never crossed.
    {"beside the ray", 0.5, 0.5, 2, 1, 2, 0, 50, 0},
    // Through a corner exactly, the side texels are touched in a point only.
    {"corner touched", 0.5, 0.5, 1, 1, 1, 0, 100, 0},
    // A row the ray never enters, however often it wraps.
    {"another row", 8.5, 8.5, 1, 0, 9, 9, 255, 0},
    // A zero direction looks along +x.
    {"straight up", 3.5, 5.5, 0, 0, 10, 5, 200, 200 * kScale / 7},
};

TEST(ExactSelfShadow, SlopeOfOneRaisedTexel) {
  for (const SlopeCase& c : kSlopeCases) {
    Field f;
    f.raise(c.column, c.row, c.h);
    EXPECT_NEAR(exactHorizonSlope(f.field, c.x, c.y, c.dirX, c.dirY, kScale), c.slope, 1e-9) << c.what;
  }
}

TEST(ExactSelfShadow, TheSteepestOfSeveralTexelsWinsAndLowerOnesDoNotCount) {
  Field f;
  // From 0.5 along +x: column 4 at 4 (rise 20), column 8 at 8 (rise 60),
  // column 12 at 12 (rise 60, farther): 60 / 8 is the steepest.
  f.raise(0, 0, 40).raise(4, 0, 60).raise(8, 0, 100).raise(12, 0, 100).raise(2, 0, 10);
  EXPECT_NEAR(exactHorizonSlope(f.field, 0.5, 0.5, 1, 0, kScale), 60 * kScale / 8, 1e-9);
  // From the plateau every other texel is lower.
  EXPECT_EQ(exactHorizonSlope(f.field, 8.5, 0.5, 1, 0, kScale), 0);
}

TEST(ExactSelfShadow, TheReachEndsTheRayAndClipsItsLastChord) {
  // On a 256-texel map a ray from 0.5 along +x meets column 200 at
  // 199.5 ... 200.5; with a reach of 200 the chord is 199.5 ... 200.
  Field f(256);
  f.raise(200, 0, 255);
  EXPECT_NEAR(exactHorizonSlope(f.field, 0.5, 0.5, 1, 0, kScale), 255 * kScale / 200, 1e-9);
  EXPECT_NEAR(exactHorizonSlope(f.field, 0.5, 0.5, 1, 0, kScale, 200), 255 * kScale / 199.75, 1e-9);
  EXPECT_EQ(exactHorizonSlope(f.field, 0.5, 0.5, 1, 0, kScale, 199.5), 0);
  EXPECT_EQ(exactHorizonSlope(f.field, 0.5, 0.5, 1, 0, kScale, 128), 0);
  // The default reach is the whole map: from 1.5 along -x the ray wraps
  // and meets column 200 at 1.5 + 55 ... 1.5 + 56.
  EXPECT_NEAR(exactHorizonSlope(f.field, 1.5, 0.5, -1, 0, kScale), 255 * kScale / 57, 1e-9);
}

TEST(ExactSelfShadow, LightElevationFollowsTheLookupCube) {
  EXPECT_NEAR(lightElevationSine({3, 0, 4}), 0.8, 1e-7);
  EXPECT_NEAR(lightElevationSine({0, 0, 2}), 1.0, 1e-7);
  EXPECT_EQ(lightElevationSine({1, 1, 0}), 0);
  EXPECT_EQ(lightElevationSine({1, 1, -1}), 0);
}

TEST(ExactSelfShadow, TermIsTheSoftEdgeOfTheTwoSines) {
  EXPECT_DOUBLE_EQ(selfShadowSoftEdge(0.5, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(selfShadowSoftEdge(0.5, 0.5 + 1.0 / 12), 0.0);
  EXPECT_DOUBLE_EQ(selfShadowSoftEdge(0.5 + 1.0 / 24, 0.5), 0.75);
  EXPECT_DOUBLE_EQ(selfShadowSoftEdge(0.9, 0.1), 1.0);

  Field f;
  // From 3.5 along +x the texel at column 10 rises 70 at t = 7: slope 1.2,
  // horizon sine 1.2 / sqrt(2.44). A light at 3-4-5 elevation (sine 0.8)
  // stands above it by 0.8 - 0.76822...
  f.raise(10, 5, 70);
  double horizon = 1.2 / std::sqrt(2.44);
  EXPECT_NEAR(exactSelfShadowTerm(f.field, 3.5, 5.5, {3, 0, 4}, kScale), (0.8 - horizon) * 6 + 0.5, 1e-6);
  // Looking the other way nothing rises within the map's width but the
  // same texel, 9 away after wrapping: slope 70 * 0.12 / 9.
  double slope = 70 * kScale / 9;
  EXPECT_NEAR(exactSelfShadowTerm(f.field, 3.5, 5.5, {-3, 0, 4}, kScale),
              selfShadowSoftEdge(0.8, slope / std::sqrt(1 + slope * slope)), 1e-6);
  // A light below the surface has elevation 0: half lit on flat ground.
  EXPECT_DOUBLE_EQ(exactSelfShadowTerm(f.field, 0.5, 0.5, {0, 1, -1}, kScale), 0.5);
}

}  // namespace
