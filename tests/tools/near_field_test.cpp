// The near field's march in the lit pass's self-shadow term, drawn on the
// device, against the CPU march over the same reach; and the modes that
// choose it, with the caches each mode's horizon maps come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "image/volume_buffer.h"
#include "demo/demo_resources.h"
#include "precompute/horizon_map.h"
#include "support/picture_checks.h"
#include "support/file_contents.h"
#include "tools/self_shadow_fixture.h"

namespace {

using namespace self_shadow_test;

// The self-shadow view's term at pixel (x, y) of a frame, 0 ... 255.
int termAt(const ImageBuffer& image, int x, int y) { return image.pixels[3 * (y * kQuadPixels + x)]; }

// Each mode that marches the near field, at its start reach (near 4,
// near_far 8), for each material and each light direction of the table
// (16 azimuths between the horizon map's slices, at a low, a middle and a
// high elevation): the self-shadow view against the same view with the
// horizon map alone, at every fourth pixel of every fourth row. near_far
// reads its far-only caches, here the full maps' bytes, so both modes
// stand over the same map. The mode's horizon is the larger of the map's
// and the near field's, so its term is the smaller of the map's term and
// the near field's: the CPU march with the mode's reach gives the latter,
// on the light's elevation sine as the lookup cube holds it (truncated to
// 1/255, and filtered): every pixel's term is within 3 of that range.
TEST_F(QuadViews, TheNearFieldMarchMatchesTheCpuMarch) {
  for (int m = 0; m < kMaterialCount; m++)
    writeFileBytes((root / "Demo" / farHorizonCacheName(m, kFarOnlyNearReach)).string(),
                   readFileBytes((root / "Demo" / ("hzMap" + std::to_string(m) + ".dds")).string()));
  demo().setView(DemoView::SelfShadow);
  setOption(&DemoOptions::offsetMapping, false);
  const double pi = 3.14159265358979;
  const struct {
    SelfShadowMode mode;
    int reach;
  } marches[] = {{SelfShadowMode::Near, kNearReach}, {SelfShadowMode::NearFar, kFarOnlyNearReach}};
  for (const auto& march : marches) {
    const int reach = march.reach;
    const char* name = selfShadowModeName(march.mode);
    for (int m = 0; m < kMaterialCount; m++) {
      HeightMap heights;
      ASSERT_TRUE(heights.image.load((fs::path(HD_RUN_DIR) / "Textures" / kHeightMaps[m]).c_str(), true, 0));
      const HeightField field = heights.field();
      const double scale = materialHeightScale(m);
      long probes = 0, darkened = 0, unexplained = 0;
      for (double elevation : {0.12, 0.35, 0.9}) {
        for (int step = 0; step < 16; step++) {
          aim(m, tangentDirection(2 * pi * (step + 0.5) / 16, elevation));
          ImageBuffer mapOnly, nearField;
          ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Horizon));
          ASSERT_NO_FATAL_FAILURE(frame(mapOnly));
          ASSERT_TRUE(demo().setShadowMode(march.mode));
          ASSERT_NO_FATAL_FAILURE(frame(nearField));
          for (int y = 1; y < kQuadPixels; y += 4) {
            for (int x = 1 + y % 3; x < kQuadPixels; x += 4) {
              const Vector3 light = lightAt(m, x, y);
              const double sine = lightElevationSine(light);
              const int map = termAt(mapOnly, x, y), shown = termAt(nearField, x, y);
              probes++;
              darkened += shown < map - 50;
              const double slope = exactHorizonSlope(field, x + kSampleX, y + kSampleY, light.x, light.y, scale,
                                                     reach);
              const double horizon = slope / std::sqrt(1 + slope * slope);
              const double low = 255 * selfShadowSoftEdge(sine - 1.5 / 255, horizon);
              const double high = 255 * selfShadowSoftEdge(sine + 0.5 / 255, horizon);
              if (shown >= std::min<double>(map, low) - 3 && shown <= std::min<double>(map, high) + 3) continue;
              if (++unexplained <= 5)
                ADD_FAILURE() << name << ", reach " << reach << ", material " << m << ", elevation " << elevation
                              << ", azimuth step " << step << ", pixel " << x << "," << y << ": " << shown
                              << " with the map's " << map;
            }
          }
        }
      }
      EXPECT_EQ(unexplained, 0) << name << ", reach " << reach << ", material " << m << ", of " << probes;
      // The march is not idle: it shadows a fair share that the map lights.
      EXPECT_GT(darkened, probes / 50) << name << ", reach " << reach << ", material " << m << ", of " << probes;
    }
  }
}

// The lit programs march the near field as the self-shadow view does. One
// spike of height 255 at (100, 130), lit along +u at an elevation whose
// sine is 0.87: the horizon map does not see it from row 130 (its rays
// run along rows 128 and 132), the near field's march shadows the four
// pixels before it (see OneTallSpikeGivesTheDisagreementDerivedByHand).
// The light stands near enough to light the quad. So the near mode's lit
// frame is darker than the map's alone there and nowhere else; with offset mapping the surface shifts by under a texel
// there, and the darker pixels stay beside the spike.
TEST_F(QuadViews, TheLitProgramsMarchTheNearField) {
  SpikeMap spike(100, 130);
  ASSERT_TRUE(demo().replaceMaterialHeights(0, spike.image));
  aim(0, tangentDirection(0, std::asin(0.87)), 1000);
  for (bool offset : {false, true}) {
    setOption(&DemoOptions::offsetMapping, offset);
    ImageBuffer mapOnly, nearField;
    ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Horizon));
    ASSERT_NO_FATAL_FAILURE(frame(mapOnly));
    ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Near));
    ASSERT_NO_FATAL_FAILURE(frame(nearField));
    int darker = 0, elsewhere = 0;
    for (int y = 0; y < kQuadPixels; y++) {
      for (int x = 0; x < kQuadPixels; x++) {
        const int i = 3 * (y * kQuadPixels + x);
        if (mapOnly.pixels[i] <= nearField.pixels[i] + 20) continue;
        darker++;
        const bool where = offset ? (std::abs(y - 130) <= 1 && x >= 94 && x < 101)
                                  : (y == 130 && x >= 96 && x < 100);
        if (!where && ++elsewhere <= 5) ADD_FAILURE() << "offset " << offset << ": pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(elsewhere, 0) << "offset " << offset;
    if (offset) EXPECT_GE(darker, 3);
    else EXPECT_EQ(darker, 4);
  }
}

// The horizon mode draws with programs of its own, built from the lit
// programs' files without the near field, the first time it is drawn.
// Where they cannot be built it says so and draws with the near field's
// programs marching no texel: the same frame.
TEST_F(SelfShadowViews, TheHorizonModeWithoutItsOwnProgramsDrawsTheSameFrame) {
  ImageBuffer own[2], near;
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(frame(near));
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Horizon));
  for (int offset = 0; offset < 2; offset++) {
    setOption(&DemoOptions::offsetMapping, offset == 1);
    ASSERT_NO_FATAL_FAILURE(frame(own[offset]));
  }
  EXPECT_GT(meanDifference(near, own[1], 0, 0, 1, 1), 0.05) << "the near field shows at the start view";

  offscreen.reset();
  for (const char* name : {"selfShadow.shd", "offsetSelfShadow.shd"}) {
    const std::string path = (root / "Demo" / name).string();
    std::vector<unsigned char> text = readFileBytes(path);
    const std::string marker = "[Fragment shader]\n",
                      refusal = "#ifndef NEAR_FIELD\n#error no near field\n#endif\n";
    auto at = std::search(text.begin(), text.end(), marker.begin(), marker.end());
    ASSERT_NE(at, text.end()) << name;
    text.insert(at + static_cast<long>(marker.size()), refusal.begin(), refusal.end());
    writeFileBytes(path, text);
  }
  ASSERT_NO_FATAL_FAILURE(open());
  ImageBuffer nearAgain;
  ASSERT_NO_FATAL_FAILURE(frame(nearAgain));
  EXPECT_EQ(meanDifference(near, nearAgain, 0, 0, 1, 1), 0.0) << "the near field's programs build";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::Horizon));
  for (int offset = 0; offset < 2; offset++) {
    setOption(&DemoOptions::offsetMapping, offset == 1);
    ImageBuffer shown;
    ASSERT_NO_FATAL_FAILURE(frame(shown));
    EXPECT_EQ(meanDifference(shown, own[offset], 0, 0, 1, 1), 0.0) << "offset mapping " << offset;
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("selfShadow.shd"), std::string::npos) << said;
}

// Each mode's horizon maps come from caches of their own: the far-only
// maps are made the first time their mode is chosen, from the height
// maps, byte for byte the far-only bake, beside the full maps, which stay
// as they were; a later start reads both without computing either.
TEST_F(SelfShadowViews, EachModesHorizonMapsHaveCachesOfTheirOwn) {
  const fs::path folder = root / "Demo";
  auto bytesOf = [&](const std::string& name) { return readFileBytes((folder / name).string()); };
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<std::vector<unsigned char>> full;
  for (int m = 0; m < kMaterialCount; m++) {
    full.push_back(bytesOf("hzMap" + std::to_string(m) + ".dds"));
    EXPECT_FALSE(fs::exists(folder / farHorizonCacheName(m, kFarOnlyNearReach))) << "not before its mode";
  }
  ImageBuffer nearFrame, farFrame;
  ASSERT_NO_FATAL_FAILURE(frame(nearFrame));
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::NearFar));
  ASSERT_NO_FATAL_FAILURE(frame(farFrame));
  EXPECT_GT(meanDifference(nearFrame, farFrame, 0, 0.45, 1, 1), 0.05) << "the far-only maps are used";

  const char* const heightMaps[] = {"brick01Bump.png", "laying_rock7Bump.png", "StoneWall_1-4Bump.png"};
  for (int m = 0; m < kMaterialCount; m++) {
    const std::string name = farHorizonCacheName(m, kFarOnlyNearReach);
    ImageBuffer heights;
    ASSERT_TRUE(heights.load((fs::path(HD_RUN_DIR) / "Textures" / heightMaps[m]).c_str(), true, 0));
    HorizonMapSettings settings;
    settings.heightScale = materialHeightScale(m);
    settings.nearest = kFarOnlyNearReach;
    VolumeBuffer expected;
    ASSERT_TRUE(computeHorizonMap(expected, heights, settings));
    const fs::path saved = root / "expected.dds";
    ASSERT_TRUE(expected.saveDDS(saved.c_str()));
    EXPECT_EQ(bytesOf(name), readFileBytes(saved.string())) << name;
    EXPECT_NE(bytesOf(name), full[m]) << name;
    EXPECT_EQ(bytesOf("hzMap" + std::to_string(m) + ".dds"), full[m]) << "the full map's cache is left alone";
  }

  // Another reach has far-only maps of its own, made at once in the mode.
  ASSERT_TRUE(demo().setNearReach(SelfShadowMode::NearFar, 6));
  EXPECT_TRUE(fs::exists(folder / farHorizonCacheName(0, 6)));
  EXPECT_NE(bytesOf(farHorizonCacheName(0, 6)), bytesOf(farHorizonCacheName(0, kFarOnlyNearReach)));
  ASSERT_TRUE(demo().setNearReach(SelfShadowMode::NearFar, kFarOnlyNearReach));

  // A later start in near_far reads the far-only caches: swapped for the
  // full maps' bytes, they are what its frame shows (near over the full
  // maps at the same reach, so nothing computed them again), and the full
  // maps' caches are not read for them.
  for (int m = 0; m < kMaterialCount; m++)
    writeFileBytes((folder / farHorizonCacheName(m, kFarOnlyNearReach)).string(), full[m]);
  offscreen.reset();
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(demo().setNearReach(SelfShadowMode::Near, kFarOnlyNearReach));
  ImageBuffer nearFarther, swapped;
  ASSERT_NO_FATAL_FAILURE(frame(nearFarther));
  ASSERT_TRUE(demo().setShadowMode(SelfShadowMode::NearFar));
  ASSERT_NO_FATAL_FAILURE(frame(swapped));
  EXPECT_EQ(meanDifference(swapped, nearFarther, 0, 0, 1, 1), 0.0) << "near_far with the full maps is near";
}

}  // namespace
