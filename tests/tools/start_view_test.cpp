// The run tree drawn as the demo's frame draws it, from the start camera:
// the data files and the shaders together give a lit brick keep in the
// middle, sky above and paving below, and self-shadowing visibly changes
// the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/preview/scene_renderer.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

struct Mean {
  double r = 0, g = 0, b = 0;
};

Mean meanOver(const std::vector<uint8_t>& rgb, int x0, int y0, int x1, int y1) {
  Mean m;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
      m.r += p[0], m.g += p[1], m.b += p[2];
      ++n;
    }
  }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

class StartView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scene_ = new SceneRenderer;
    opened_ = scene_->open(HD_RUN_DIR, kWidth, kHeight, error_);
  }
  static void TearDownTestSuite() { delete scene_; }

  std::vector<uint8_t> draw(bool selfShadowing, bool offsetMapping) {
    SceneView view;  // the start camera, the light where its path begins
    view.selfShadowing = selfShadowing;
    view.offsetMapping = offsetMapping;
    scene_->drawFrame(view);
    std::vector<uint8_t> rgb;
    EXPECT_TRUE(scene_->readPixels(rgb));
    return rgb;
  }

  static SceneRenderer* scene_;
  static bool opened_;
  static std::string error_;
};
SceneRenderer* StartView::scene_ = nullptr;
bool StartView::opened_ = false;
std::string StartView::error_;

TEST_F(StartView, ShowsALitBrickKeepUnderASkyAbovePaving) {
  ASSERT_TRUE(opened_) << error_;
  for (int variant = 0; variant < 4; ++variant) {
    std::vector<uint8_t> rgb = draw(variant & 2, variant & 1);
    ASSERT_EQ(rgb.size(), size_t(kWidth) * kHeight * 3);
    Mean sky = meanOver(rgb, 0, 0, kWidth, 6);
    EXPECT_GT(sky.b, sky.r + 20) << "variant " << variant << ": blue sky at the top";
    EXPECT_GT(sky.b, 100) << "variant " << variant;
    Mean keep = meanOver(rgb, 60, 25, 80, 45);
    EXPECT_GT(keep.r, 70) << "variant " << variant << ": the keep's face is lit";
    EXPECT_GT(keep.r, keep.g * 1.4) << "variant " << variant << ": and brick red";
    Mean floor = meanOver(rgb, 0, kHeight - 20, kWidth, kHeight);
    EXPECT_GT(floor.r + floor.g + floor.b, 3 * 12) << "variant " << variant << ": the paving is drawn";
  }
}

TEST_F(StartView, SelfShadowingChangesThePicture) {
  ASSERT_TRUE(opened_) << error_;
  std::vector<uint8_t> plain = draw(false, false), shadowed = draw(true, false);
  ASSERT_EQ(plain.size(), shadowed.size());
  long darker = 0, lighter = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    darker += shadowed[i] + 8 < plain[i];
    lighter += shadowed[i] > plain[i] + 8;
  }
  // The bumps shade parts of the lit surfaces and never add light.
  EXPECT_GT(darker, long(plain.size() / 50));
  EXPECT_LT(lighter, darker / 20);
}

}  // namespace
