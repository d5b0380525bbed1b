// The demo's own frame drawn offscreen in a private run tree at 320 x 240:
// what each option changes in the picture and what it leaves alone, the
// light sprite where the light projects, and pass timing that does not
// change the frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "demo/mesh.h"
#include "support/picture_checks.h"
#include "image/image_buffer.h"
#include "tools/offscreen/offscreen_demo.h"
#include "tools/offscreen_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr float kTime = 4.0f;  // seconds along the light path
constexpr float kStep = 1.0f / 60;

// Regions as fractions of the frame, from the start camera: open sky left
// of the keep, and the keep and the paving below the horizon.
struct Region {
  double left, top, right, bottom;
};
constexpr Region kSky = {0.0, 0.0, 0.28, 0.2};
constexpr Region kLit = {0.0, 0.45, 1.0, 1.0};

double difference(const ImageBuffer& a, const ImageBuffer& b, const Region& r) {
  return meanDifference(a, b, r.left, r.top, r.right, r.bottom);
}

class OffscreenFrames : public OffscreenFixture {
 protected:
  OffscreenFrames() : OffscreenFixture("offscreen-demo") {}

  // The demo with the light stopped where its path is at `time`.
  void open(bool movingLight = false, float time = kTime) { openDemo(kWidth, kHeight, movingLight, time); }

  void frame(ImageBuffer& image, float time = kTime, double* passSeconds = nullptr) {
    offscreen->drawFrame(time, kStep, passSeconds);
    ASSERT_TRUE(offscreen->capture(image));
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
  }
};

// The start view with the light where its path begins: the data files and
// the shaders together give a lit brick keep in the middle, sky above and
// paving below, in all four shader variants.
TEST_F(OffscreenFrames, TheStartViewShowsALitBrickKeepUnderASkyAbovePaving) {
  ASSERT_NO_FATAL_FAILURE(open(false, 0));
  for (int variant = 0; variant < 4; ++variant) {
    setOption(&DemoOptions::selfShadowing, variant & 2);
    setOption(&DemoOptions::offsetMapping, variant & 1);
    ImageBuffer image;
    ASSERT_NO_FATAL_FAILURE(frame(image, 0));
    RegionColor sky = meanColor(image, 0, 0, 1, 0.05);
    EXPECT_GT(sky.blue, sky.red + 20) << "variant " << variant << ": blue sky at the top";
    EXPECT_GT(sky.blue, 100) << "variant " << variant;
    RegionColor keep = meanColor(image, 0.375, 0.21, 0.5, 0.375);
    EXPECT_GT(keep.red, 70) << "variant " << variant << ": the keep's face is lit";
    EXPECT_GT(keep.red, keep.green * 1.4) << "variant " << variant << ": and brick red";
    RegionColor floor = meanColor(image, 0, 0.83, 1, 1);
    EXPECT_GT(floor.red + floor.green + floor.blue, 3 * 12) << "variant " << variant << ": the paving is drawn";
  }
}

TEST_F(OffscreenFrames, SelfShadowingOnlyDarkensTheStartView) {
  ASSERT_NO_FATAL_FAILURE(open(false, 0));
  setOption(&DemoOptions::offsetMapping, false);
  setOption(&DemoOptions::selfShadowing, false);
  ImageBuffer plain, shadowed;
  ASSERT_NO_FATAL_FAILURE(frame(plain, 0));
  setOption(&DemoOptions::selfShadowing, true);
  ASSERT_NO_FATAL_FAILURE(frame(shadowed, 0));
  const long bytes = 3L * kWidth * kHeight;
  long darker = 0, lighter = 0;
  for (long i = 0; i < bytes; ++i) {
    darker += shadowed.pixels[i] + 8 < plain.pixels[i];
    lighter += shadowed.pixels[i] > plain.pixels[i] + 8;
  }
  // The bumps shade parts of the lit surfaces and never add light.
  EXPECT_GT(darker, bytes / 50);
  EXPECT_LT(lighter, darker / 20);
}

TEST_F(OffscreenFrames, EachShadingOptionChangesTheLitSurfacesAndLeavesTheSkyAlone) {
  ASSERT_NO_FATAL_FAILURE(open());
  ImageBuffer both;
  ASSERT_NO_FATAL_FAILURE(frame(both));
  const struct {
    const char* name;
    bool DemoOptions::*option;
  } cases[] = {{"self-shadowing", &DemoOptions::selfShadowing}, {"offset mapping", &DemoOptions::offsetMapping}};
  for (const auto& c : cases) {
    setOption(c.option, false);
    ImageBuffer without;
    ASSERT_NO_FATAL_FAILURE(frame(without));
    setOption(c.option, true);
    EXPECT_LT(difference(both, without, kSky), 0.05) << c.name << " off: the sky is the same";
    EXPECT_GT(difference(both, without, kLit), 1.0) << c.name << " off: the lit surfaces change";
  }
}

TEST_F(OffscreenFrames, AModelWithFewerPartsThanMaterialsDrawsThePartsItHas) {
  // The castle with its brick part alone, in this run tree's own model folder.
  Mesh castle;
  ASSERT_TRUE(castle.load((fs::path(HD_RUN_DIR) / "Models/SimpleCastle/Map.tmdl").c_str()));
  ASSERT_EQ(castle.parts.getCount(), 3u);
  while (castle.parts.getCount() > 1) {
    delete castle.parts[castle.parts.getCount() - 1];
    castle.parts.removeAt(castle.parts.getCount() - 1);
  }
  fs::remove(root / "Models");
  fs::create_directories(root / "Models/SimpleCastle");
  ASSERT_TRUE(castle.save((root / "Models/SimpleCastle/Map.tmdl").c_str()));

  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_EQ(demo().meshPartCount(), 1u);
  ImageBuffer image;
  ASSERT_NO_FATAL_FAILURE(frame(image));
  // The brick keep stands in the middle of the start view; no floor below it.
  EXPECT_GT(meanColor(image, 0.3, 0.2, 0.6, 0.5).luminance(), 10) << "the keep is drawn";
  EXPECT_LT(meanColor(image, 0.0, 0.9, 1.0, 1.0).luminance(), 1.0) << "the missing floor is not drawn";
}

TEST_F(OffscreenFrames, AStoppedLightLeavesTheSceneStillWhileTheCloudsDrift) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  const Vector3 light = demo().lightPosition();
  ImageBuffer now, later;
  ASSERT_NO_FATAL_FAILURE(frame(now, kTime));
  ASSERT_NO_FATAL_FAILURE(frame(later, kTime + 2));
  EXPECT_EQ(demo().lightPosition().x, light.x);
  EXPECT_EQ(demo().lightPosition().y, light.y);
  EXPECT_EQ(demo().lightPosition().z, light.z);
  EXPECT_LT(difference(now, later, kLit), 0.05) << "nothing lit moves";
  EXPECT_GT(difference(now, later, kSky), 1.0) << "the clouds drift with time";
}

TEST_F(OffscreenFrames, AMovingLightMovesTheLightingAlongItsPath) {
  ASSERT_NO_FATAL_FAILURE(open(true));
  const Vector3 light = demo().lightPosition();
  ImageBuffer now, later;
  ASSERT_NO_FATAL_FAILURE(frame(now, kTime));
  ASSERT_NO_FATAL_FAILURE(frame(later, kTime + 2));
  const Vector3 moved = demo().lightPosition() - light;
  EXPECT_GT(std::sqrt(dot(moved, moved)), 100.0f) << "1.2 control points further along";
  EXPECT_GT(difference(now, later, kLit), 1.0);
}

TEST_F(OffscreenFrames, TheLightSpriteShinesWhereTheLightProjects) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  // The camera 200 units from the light, looking at it along +z.
  demo().position = demo().lightPosition() - Vector3{0, 0, 200};
  demo().angles = Vector3{0, 0, 0};
  ImageBuffer image;
  ASSERT_NO_FATAL_FAILURE(frame(image));
  float x = 0, y = 0;
  ASSERT_TRUE(offscreen->lightOnScreen(x, y));
  EXPECT_NEAR(x, kWidth / 2.0, 1.0);
  EXPECT_NEAR(y, kHeight / 2.0, 1.0);
  // The 60-unit sprite at 200 units is about 50 pixels across.
  auto luminanceAround = [&](double cx, double cy, double half) {
    return meanColor(image, (cx - half) / kWidth, (cy - half) / kHeight, (cx + half) / kWidth,
                     (cy + half) / kHeight)
        .luminance();
  };
  double centre = luminanceAround(x, y, 3);
  EXPECT_GT(centre, 150) << "the glow is bright at its centre";
  for (double dx : {-50.0, 50.0}) EXPECT_GT(centre, luminanceAround(x + dx, y, 3) + 40) << "dx " << dx;
  for (double dy : {-50.0, 50.0}) EXPECT_GT(centre, luminanceAround(x, y + dy, 3) + 40) << "dy " << dy;
}

TEST_F(OffscreenFrames, TimedPassesDrawTheSameFrame) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  ImageBuffer free, timed;
  ASSERT_NO_FATAL_FAILURE(frame(free));
  double passSeconds[PASS_COUNT];
  for (double& s : passSeconds) s = -1;
  ASSERT_NO_FATAL_FAILURE(frame(timed, kTime, passSeconds));
  EXPECT_EQ(difference(free, timed, {0, 0, 1, 1}), 0.0);
  for (int pass = 0; pass < PASS_COUNT; ++pass) EXPECT_GT(passSeconds[pass], 0.0) << kFramePassNames[pass];
}

// The images the demo prepares on a thread of their own while its device is
// made draw the very frame of images the load reads itself.
TEST_F(OffscreenFrames, ImagesPreparedWhileTheDeviceIsMadeDrawTheFrameOfAPlainLoad) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  ASSERT_TRUE(demo().resourcesPrefetched());
  ImageBuffer prefetched, plain;
  ASSERT_NO_FATAL_FAILURE(frame(prefetched));
  // A device made again loads every image itself.
  ASSERT_TRUE(demo().unloadResources());
  ASSERT_TRUE(demo().destroyDevice());
  ASSERT_TRUE(demo().createDevice());
  ASSERT_TRUE(demo().loadResources());
  ASSERT_FALSE(demo().resourcesPrefetched());
  offscreen->warmUp(2, kTime);
  ASSERT_NO_FATAL_FAILURE(frame(plain));
  EXPECT_EQ(difference(prefetched, plain, {0, 0, 1, 1}), 0.0);
}

// The live overlay times the passes the same way, on its own.
TEST_F(OffscreenFrames, TheTimingsOverlayTimesEveryPassWithoutChangingTheFrame) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  ImageBuffer free, timed;
  ASSERT_NO_FATAL_FAILURE(frame(free));
  TextBuffer status;
  demo().appendStatusText(status);
  EXPECT_EQ(status.getLength(), 0u) << "nothing while the overlay is off";

  demo().showPassTimingsOverlay(true);
  offscreen->drawFrame(kTime, 0.3f);
  ASSERT_FALSE(demo().livePassTimings().hasValue());
  offscreen->drawFrame(kTime, 0.3f);  // 0.6 s of frames close the first window
  ASSERT_NO_FATAL_FAILURE(frame(timed));
  EXPECT_EQ(difference(free, timed, {0, 0, 1, 1}), 0.0);
  ASSERT_TRUE(demo().livePassTimings().hasValue());
  for (int pass = 0; pass < PASS_COUNT; ++pass) EXPECT_GT(demo().livePassTimings().passMean(pass), 0.0) << pass;
  EXPECT_NEAR(demo().livePassTimings().frameMean(), 0.3, 1e-6);
  demo().appendStatusText(status);
  EXPECT_NE(std::string(status.getData()).find("\nlighting: "), std::string::npos) << status.getData();

  // Off and on again starts afresh.
  demo().showPassTimingsOverlay(false);
  offscreen->drawFrame(kTime, kStep);
  demo().showPassTimingsOverlay(true);
  offscreen->drawFrame(kTime, kStep);
  EXPECT_FALSE(demo().livePassTimings().hasValue());
}

// The data views draw their data on the surfaces (and leave the sky as it
// is); the distance cube's view changes only the corner of its inset.
TEST_F(OffscreenFrames, EachDataViewDrawsItsDataOnTheSurfaces) {
  ASSERT_NO_FATAL_FAILURE(open(false));
  ImageBuffer lit;
  ASSERT_NO_FATAL_FAILURE(frame(lit));
  for (DemoView view : {DemoView::HorizonSlice, DemoView::Lookup, DemoView::Normals}) {
    demo().setView(view);
    ImageBuffer image;
    ASSERT_NO_FATAL_FAILURE(frame(image));
    const char* name = demoViewName(view);
    EXPECT_GT(difference(lit, image, kLit), 10.0) << name;
    EXPECT_EQ(difference(lit, image, kSky), 0.0) << name;
    RegionColor surfaces = meanColor(image, kLit.left, kLit.top, kLit.right, kLit.bottom);
    switch (view) {
      case DemoView::HorizonSlice: {  // grey: one value in three channels
        EXPECT_NEAR(surfaces.red, surfaces.green, 0.5) << name;
        EXPECT_NEAR(surfaces.red, surfaces.blue, 0.5) << name;
        EXPECT_GT(surfaces.red, 20) << name;
        break;
      }
      case DemoView::Lookup:  // the cube has nothing in blue; the light stands above the surfaces
        EXPECT_LT(surfaces.blue, 1.0) << name;
        EXPECT_GT(surfaces.red + surfaces.green, 100) << name;
        break;
      default:  // normals that mostly stand out of their surfaces: blue
        EXPECT_GT(surfaces.blue, 200) << name;
        EXPECT_GT(surfaces.blue, surfaces.red + 50) << name;
        break;
    }
  }

  demo().setView(DemoView::DistanceCube);
  ImageBuffer inset;
  ASSERT_NO_FATAL_FAILURE(frame(inset));
  EXPECT_GT(difference(lit, inset, {0.62, 0.0, 1.0, 0.4}), 20.0) << "the inset in the top right corner";
  EXPECT_EQ(difference(lit, inset, {0.0, 0.0, 0.6, 1.0}), 0.0) << "the lit frame elsewhere";
  EXPECT_EQ(difference(lit, inset, {0.0, 0.5, 1.0, 1.0}), 0.0) << "the lit frame elsewhere";
  // The cross's middle row reaches from the inset's left edge to its right;
  // the corners beside its upper arm show the frame.
  EXPECT_EQ(difference(lit, inset, {0.63, 0.03, 0.7, 0.1}), 0.0) << "the cross leaves its corners";
}

// The data views' shaders are optional: without its file the demo starts
// and the view draws the lit frame. The file is looked for only when its
// view is first drawn (most runs never show it), and said missing then.
TEST_F(OffscreenFrames, ADataViewWithoutItsShaderDrawsTheLitFrame) {
  ASSERT_TRUE(fs::remove(root / "Demo" / "viewNormals.shd"));
  ::testing::internal::CaptureStderr();
  ASSERT_NO_FATAL_FAILURE(open(false));
  ImageBuffer lit, normals;
  ASSERT_NO_FATAL_FAILURE(frame(lit));
  std::string atStart = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(atStart.find("viewNormals.shd"), std::string::npos) << atStart;
  ::testing::internal::CaptureStderr();
  demo().setView(DemoView::Normals);
  ASSERT_NO_FATAL_FAILURE(frame(normals));
  std::string inTheView = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(inTheView.find("viewNormals.shd"), std::string::npos) << inTheView;
  EXPECT_EQ(difference(lit, normals, {0, 0, 1, 1}), 0.0);
}

}  // namespace
