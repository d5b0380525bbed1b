// The self-shadow views drawn by the demo's own frame offscreen: what each
// view changes, the exact march on the device against the CPU march, and
// the difference figure on height maps whose answer is known.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/exact_self_shadow.h"
#include "demo/mesh.h"
#include "support/picture_checks.h"
#include "image/image_buffer.h"
#include "tools/offscreen/offscreen_demo.h"
#include "tools/self_shadow_fixture.h"
#include "util/text_buffer.h"

namespace fs = std::filesystem;

namespace {

using namespace self_shadow_test;

// The figure of the frame just drawn, read back at once.
DifferenceCount measured(OffscreenDemo& offscreen) {
  offscreen.finish();
  EXPECT_TRUE(offscreen.demo().differenceMeter().collect()) << "the frame was measured";
  return offscreen.demo().differenceMeter().latest();
}

bool samePixels(const ImageBuffer& a, const ImageBuffer& b) {
  return a.width == b.width && a.height == b.height &&
         std::memcmp(a.pixels, b.pixels, std::size_t(3) * a.width * a.height) == 0;
}

TEST_F(SelfShadowViews, EachViewChangesTheSurfacesAndLitComesBackByteIdentical) {
  ASSERT_NO_FATAL_FAILURE(open());
  ImageBuffer lit;
  ASSERT_NO_FATAL_FAILURE(frame(lit));
  const DemoView views[] = {DemoView::SelfShadow, DemoView::ExactSelfShadow, DemoView::Reference,
                            DemoView::Difference};
  std::vector<ImageBuffer> pictures(4);
  for (int i = 0; i < 4; i++) {
    demo().setView(views[i]);
    ASSERT_NO_FATAL_FAILURE(frame(pictures[i]));
    EXPECT_GT(meanDifference(lit, pictures[i], 0, 0.45, 1, 1), 1.0) << demoViewName(views[i]);
    for (int j = 0; j < i; j++)
      EXPECT_GT(meanDifference(pictures[j], pictures[i], 0, 0.45, 1, 1), 0.5)
          << demoViewName(views[j]) << " and " << demoViewName(views[i]);
  }
  // The two grey views are grey.
  for (int i = 0; i < 2; i++) {
    RegionColor c = meanColor(pictures[i], 0, 0.6, 1, 1);
    EXPECT_NEAR(c.red, c.green, 1.0) << demoViewName(views[i]);
    EXPECT_NEAR(c.green, c.blue, 1.0) << demoViewName(views[i]);
  }
  // The difference view shows its colours on the paving at the start: with
  // the horizon map alone, mostly orange, where the map misses the small
  // detail; the near field's march shadows much of it.
  const RegionColor near = meanColor(pictures[3], 0, 0.6, 1, 1);
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Horizon));
  ImageBuffer horizonOnly;
  ASSERT_NO_FATAL_FAILURE(frame(horizonOnly));
  const RegionColor d = meanColor(horizonOnly, 0, 0.6, 1, 1);
  EXPECT_GT(d.red, d.green + 10) << "the horizon map lights what the exact march shadows";
  EXPECT_LT(near.red + 10, d.red) << "the near field shadows much of it";
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Near));

  demo().setView(DemoView::Lit);
  ImageBuffer back;
  ASSERT_NO_FATAL_FAILURE(frame(back));
  EXPECT_TRUE(samePixels(lit, back)) << "back to lit, the frame is the one never switched";
  // Counting in the background leaves the lit frame as it was.
  demo().measureDifference(true);
  ImageBuffer counted;
  ASSERT_NO_FATAL_FAILURE(frame(counted));
  EXPECT_TRUE(samePixels(lit, counted));
  EXPECT_GT(measured(*offscreen).covered, 0);
}

TEST_F(SelfShadowViews, TheDifferenceViewCountsTheCastleAndItsDisagreeingPixels) {
  ASSERT_NO_FATAL_FAILURE(open());
  demo().setView(DemoView::Difference);
  ImageBuffer image;
  ASSERT_NO_FATAL_FAILURE(frame(image));
  DifferenceCount count = measured(*offscreen);
  // The castle covers the lower part of the frame and some of the upper;
  // the sky is not counted.
  EXPECT_GT(count.covered, kWidth * kHeight / 2);
  EXPECT_LT(count.covered, kWidth * kHeight);
  EXPECT_GT(count.horizonLit, 0);
  EXPECT_GT(count.horizonShadowed, 0);
  EXPECT_GT(count.percent(), 1.0);
  EXPECT_LT(count.percent(), 60.0);
  // The pixels drawn in a disagreeing colour are the ones counted.
  long warm = 0, cold = 0;
  for (long i = 0; i < long(kWidth) * kHeight; i++) {
    const unsigned char* p = image.pixels + 3 * i;
    warm += p[0] == 255 && p[2] < 40;
    cold += p[2] == 255 && p[0] < 40;
  }
  // One in a hundred (rounded down) and two pixels more.
  int litAllowance = count.horizonLit / 100 + 2, shadowedAllowance = count.horizonShadowed / 100 + 2;
  EXPECT_NEAR(warm, count.horizonLit, litAllowance);
  EXPECT_NEAR(cold, count.horizonShadowed, shadowedAllowance);

  // The overlay shows the figure of the frame before (the one read back
  // while drawing the next).
  ASSERT_NO_FATAL_FAILURE(frame(image));
  TextBuffer status;
  demo().appendStatusText(status);
  char expected[96];
  std::snprintf(expected, sizeof expected, "disagreement (near): %.2f %% of %ld pixels", count.percent(),
                count.covered);
  EXPECT_STREQ(status.getData(), expected);
  measured(*offscreen);

  // Counted material by material, the parts add up to the whole.
  DifferenceCount sum;
  for (int m = 0; m < kMaterialCount; m++) {
    demo().measureDifference(false, m);
    ASSERT_NO_FATAL_FAILURE(frame(image));
    DifferenceCount part = measured(*offscreen);
    EXPECT_GT(part.covered, 0) << "material " << m;
    sum.covered += part.covered;
    sum.horizonLit += part.horizonLit;
    sum.horizonShadowed += part.horizonShadowed;
  }
  EXPECT_EQ(sum.covered, count.covered);
  EXPECT_EQ(sum.horizonLit, count.horizonLit);
  EXPECT_EQ(sum.horizonShadowed, count.horizonShadowed);
}

TEST_F(SelfShadowViews, FlatHeightMapsAgreeEverywhere) {
  ASSERT_NO_FATAL_FAILURE(open());
  ImageBuffer flat;
  flat.setPixels(static_cast<unsigned char*>(std::calloc(256 * 256, 1)), 256, 256, FORMAT_I8, true, false);
  for (int m = 0; m < kMaterialCount; m++) ASSERT_TRUE(demo().replaceMaterialHeights(m, flat));
  demo().setView(DemoView::Difference);
  for (bool offset : {false, true}) {
    setOption(&DemoOptions::offsetMapping, offset);
    ImageBuffer image;
    ASSERT_NO_FATAL_FAILURE(frame(image));
    DifferenceCount count = measured(*offscreen);
    EXPECT_GT(count.covered, kWidth * kHeight / 2);
    EXPECT_EQ(count.disagreeing(), 0) << "offset mapping " << offset;
  }
}

TEST_F(SelfShadowViews, HalvingTheExactMarchsReachChangesTheFigure) {
  ASSERT_NO_FATAL_FAILURE(open());
  demo().setView(DemoView::Difference);
  ImageBuffer image;
  ASSERT_NO_FATAL_FAILURE(frame(image));
  DifferenceCount full = measured(*offscreen);
  demo().setExactMarchReach(kExactMarchReach / 2);
  ASSERT_NO_FATAL_FAILURE(frame(image));
  DifferenceCount half = measured(*offscreen);
  EXPECT_EQ(half.covered, full.covered);
  EXPECT_NE(half.disagreeing(), full.disagreeing());
  // A shorter ray meets a subset of the texels, so its horizon is never
  // higher: the exact term only gains light, pixel by pixel.
  EXPECT_LE(half.horizonLit, full.horizonLit);
  EXPECT_GE(half.horizonShadowed, full.horizonShadowed);
  EXPECT_GT(half.horizonShadowed - half.horizonLit, full.horizonShadowed - full.horizonLit);
}

// For each material and each light direction of the table (the 16
// directions of the horizon map's slices and the 16 between them, at a low,
// a middle and a high elevation), the device's exact term at every fourth
// pixel of every fourth row against the CPU march at the same position and
// light. They match within 3 of 255 (the soft edge multiplies the sines'
// float rounding by 6 * 255). The few others must lie in the soft edge.
TEST_F(QuadViews, TheDevicesExactMarchMatchesTheCpuMarch) {
  demo().setView(DemoView::ExactSelfShadow);
  setOption(&DemoOptions::offsetMapping, false);
  const double pi = 3.14159265358979;
  for (int m = 0; m < kMaterialCount; m++) {
    HeightMap heights;
    ASSERT_TRUE(heights.image.load((fs::path(HD_RUN_DIR) / "Textures" / kHeightMaps[m]).c_str(), true, 0));
    ASSERT_EQ(heights.image.width, 256);
    const HeightField field = heights.field();
    const double scale = materialHeightScale(m);
    long probes = 0, matches = 0, unexplained = 0;
    for (double elevation : {0.12, 0.35, 0.9}) {
      for (int step = 0; step < 32; step++) {
        aim(m, tangentDirection(2 * pi * step / 32, elevation));
        ImageBuffer image;
        ASSERT_NO_FATAL_FAILURE(frame(image));
        for (int y = 1; y < kQuadPixels; y += 4) {
          for (int x = 1 + y % 3; x < kQuadPixels; x += 4) {
            const Vector3 light = lightAt(m, x, y);
            const double px = x + kSampleX, py = y + kSampleY;
            const int shown = image.pixels[3 * (y * kQuadPixels + x)];
            auto near = [&](double term) { return std::fabs(shown - term * 255) <= 3; };
            const double term = exactSelfShadowTerm(field, px, py, light, scale);
            probes++;
            if (near(term)) {
              matches++;
              continue;
            }
            const bool inEdge = (term > 0 && term < 1) || (shown > 0 && shown < 255);
            if (!inEdge && ++unexplained <= 5)
              ADD_FAILURE() << "material " << m << ", elevation " << elevation << ", azimuth step " << step
                            << ", pixel " << x << "," << y << ": " << shown << " against " << term * 255;
          }
        }
      }
    }
    EXPECT_GE(matches, probes * 99 / 100) << "material " << m << ": " << matches << " of " << probes;
    EXPECT_EQ(unexplained, 0) << "material " << m;
  }
}

// One texel of height 255 at (100, 130) on flat ground, material 0 (height
// scale 0.12: the spike rises 30.6 texels). The light looks along +u at an
// elevation whose sine is 0.87.
//
// The horizon map's rays start at every fourth texel, at (4i, 4j); along
// +u they stay in rows 4j, and 130 is not one: in slice 0 its horizons are
// all 0, and its term is saturate(0.87 * 6 + 0.5) = 1 everywhere.
//
// The exact march from pixel (x, 130), at (x + 0.3, 130.45), meets the spike's chord
// 100 - x - 0.3 ... 101 - x - 0.3, at t = k + 0.2 with k = 100 - x: the
// horizon's sine is 30.6 / sqrt((k + 0.2)^2 + 30.6^2) and the term
// (0.87 - sine) * 6 + 0.5. It is under 0.75, a disagreement, while the sine
// is over 0.87 - 1/24 = 0.82833: for k + 0.2 under 20.70, k = 1 ... 20.
// From the other side of the spike the ray meets it 236 or more texels away,
// and every other row and the spike itself are lit alike. So 20 of the
// 65536 pixels disagree, all of them where the horizon map lights what the
// exact march shadows.
TEST_F(QuadViews, OneTallSpikeGivesTheDisagreementDerivedByHand) {
  SpikeMap spike(100, 130);
  ASSERT_TRUE(demo().replaceMaterialHeights(0, spike.image));
  demo().setView(DemoView::Difference);
  setOption(&DemoOptions::offsetMapping, false);
  aim(0, tangentDirection(0, std::asin(0.87)));

  // The near field's march meets the spike's chord k - 0.3 ... k + 0.7
  // while k - 0.3 is within its reach, and shadows k = 1 ... 4 (near's
  // reach of 4) or k = 1 ... 8 (near_far's 8) as the exact march does; the
  // far-only map of row 130 is as empty as the full one.
  const struct {
    SelfShadowMode mode;
    int firstLit;  // the disagreeing pixels are x = 80 ... firstLit - 1
  } cases[] = {{SelfShadowMode::Horizon, 100}, {SelfShadowMode::Near, 96}, {SelfShadowMode::NearFar, 92}};
  for (const auto& c : cases) {
    ASSERT_TRUE(demo().setShadowMode(c.mode));
    const char* mode = selfShadowModeName(c.mode);
    ImageBuffer image;
    ASSERT_NO_FATAL_FAILURE(frame(image));
    offscreen->finish();
    ASSERT_TRUE(demo().differenceMeter().collect());
    const DifferenceCount count = demo().differenceMeter().latest();
    const int expected = c.firstLit - 80;
    EXPECT_EQ(count.covered, 256 * 256) << mode;
    EXPECT_EQ(count.horizonLit, expected) << mode;
    EXPECT_EQ(count.horizonShadowed, 0) << mode;
    EXPECT_NEAR(count.percent(), 100.0 * expected / 65536, 1e-9) << mode;
    // And they are the pixels left of the spike in its row.
    for (int x = 70; x < 110; x++) {
      const unsigned char* p = image.pixels + 3 * (130 * 256 + x);
      const bool warm = p[0] == 255 && p[2] < 40;
      EXPECT_EQ(warm, x >= 80 && x < c.firstLit) << mode << ", pixel " << x;
    }
  }
  // The CPU march agrees on the boundary: k = 20 is shadowed, k = 21 not.
  const HeightField& field = spike.field;
  const double scale = materialHeightScale(0);
  EXPECT_LT(exactSelfShadowTerm(field, 80.3, 130.45, lightAt(0, 80, 130), scale), 0.75);
  EXPECT_GT(exactSelfShadowTerm(field, 79.3, 130.45, lightAt(0, 79, 130), scale), 0.75);
}

}  // namespace
