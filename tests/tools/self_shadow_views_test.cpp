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
#include "e2e/picture_checks.h"
#include "image/image_buffer.h"
#include "tools/offscreen/offscreen_demo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr float kStep = 1.0f / 60;

class SelfShadowViews : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/self-shadow-views-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "Demo");
    for (const auto& entry : fs::directory_iterator(fs::path(HD_RUN_DIR) / "Demo")) {
      std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".shd" || name == "lightPath.pth") fs::copy(entry.path(), root / "Demo" / name);
    }
    fs::create_directory_symlink(fs::path(HD_RUN_DIR) / "Textures", root / "Textures");
    fs::create_directory_symlink(fs::path(HD_RUN_DIR) / "Models", root / "Models");
  }
  void TearDown() override {
    offscreen.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void open(int width = kWidth, int height = kHeight, float time = 0) {
    FrameSettings settings;
    settings.demoFolder = (root / "Demo").string();
    settings.width = width;
    settings.height = height;
    settings.movingLight = false;
    offscreen = std::make_unique<OffscreenDemo>();
    std::string error;
    ASSERT_TRUE(offscreen->open(settings, error)) << error;
    offscreen->warmUp(2, time);
  }

  void frame(ImageBuffer& image, float time = 0) {
    offscreen->drawFrame(time, kStep);
    ASSERT_TRUE(offscreen->capture(image));
  }

  ShadowDemo& demo() { return offscreen->demo(); }

  fs::path root;
  std::unique_ptr<OffscreenDemo> offscreen;
};

// The figure of the frame just drawn, read back at once.
DifferenceCount measured(OffscreenDemo& offscreen) {
  offscreen.finish();
  EXPECT_TRUE(offscreen.demo().difference.collect()) << "the frame was measured";
  return offscreen.demo().difference.latest();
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
  // The difference view shows both colours on the paving at the start.
  RegionColor d = meanColor(pictures[3], 0, 0.6, 1, 1);
  EXPECT_GT(d.red, d.green + 10) << "the horizon map lights what the exact march shadows";

  demo().setView(DemoView::Lit);
  ImageBuffer back;
  ASSERT_NO_FATAL_FAILURE(frame(back));
  EXPECT_TRUE(samePixels(lit, back)) << "back to lit, the frame is the one never switched";
  // Counting in the background leaves the lit frame as it was.
  demo().measureDifference = true;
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
  EXPECT_NEAR(warm, count.horizonLit, count.horizonLit / 100 + 2);
  EXPECT_NEAR(cold, count.horizonShadowed, count.horizonShadowed / 100 + 2);
}

TEST_F(SelfShadowViews, FlatHeightMapsAgreeEverywhere) {
  ASSERT_NO_FATAL_FAILURE(open());
  ImageBuffer flat;
  flat.setPixels(static_cast<unsigned char*>(std::calloc(256 * 256, 1)), 256, 256, FORMAT_I8, true, false);
  for (int m = 0; m < ShadowDemo::kMaterialCount; m++) ASSERT_TRUE(demo().replaceMaterialHeights(m, flat));
  demo().setView(DemoView::Difference);
  for (bool offset : {false, true}) {
    demo().offsetMapping = offset;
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
  demo().exactMarchReach = kExactMarchReach / 2;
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

}  // namespace
