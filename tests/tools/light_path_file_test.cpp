// The light's path: a closed loop round the keep, inside the courtyard, at
// heights where the walls and the bumps throw moving shadows.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/path_spline.h"
#include "tools/run_tree.h"

namespace {

// Loads the light's path and walks the evaluated curve in small steps, holding every sample to the
// castle's bounds with a margin to spare. Along the way it adds up the angle turned about the
// keep's centre. The total shows that the path goes round the keep and not merely past it.
TEST(LightPathFile, IsALoopRoundTheKeepInsideTheCourtyard) {
  PathSpline path;
  ASSERT_TRUE(path.load(runTreeFile("Demo/lightPath.pth").c_str()));
  ASSERT_EQ(path.components, 3);
  ASSERT_EQ(path.valueCount % 3, 0);
  const int n = path.valueCount / 3;
  ASSERT_GE(n, 4);

  // Sample the curve the demo evaluates, all the way round.
  const float keepX0 = -110, keepX1 = 410, keepZ0 = 130, keepZ1 = 570, margin = 80;
  double turned = 0, previousAngle = 0;
  float start[3], end[3];
  path.evaluate(0, start, 0, 3);
  path.evaluate(float(n), end, 0, 3);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(start[c], end[c]) << "the loop closes";
  const int samples = n * 16;
  for (int s = 0; s <= samples; ++s) {
    float p[3];
    // The parameter advances by one for each stored point, so n is a full lap.
    path.evaluate(float(n) * s / samples, p, 0, 3);
    ASSERT_LT(std::fabs(p[0]), 1100 - margin) << "inside the curtain wall";
    ASSERT_LT(std::fabs(p[2]), 1100 - margin) << "inside the curtain wall";
    ASSERT_GT(p[1], -400 + 40) << "above the floor";
    ASSERT_LT(p[1], -60) << "below the wall walk, so the walls cast shadows";
    bool inKeep = p[0] > keepX0 - margin && p[0] < keepX1 + margin && p[2] > keepZ0 - margin &&
                  p[2] < keepZ1 + margin;
    ASSERT_FALSE(inKeep) << "clear of the keep at sample " << s;
    ASSERT_LT(p[0], 1010 - margin) << "clear of the stairs";
    const float wellX = 300, wellZ = -450, wellRadius = 75;
    ASSERT_GT(std::hypot(p[0] - wellX, p[2] - wellZ), wellRadius + margin) << "clear of the well";
    double angle = std::atan2(p[2] - (keepZ0 + keepZ1) / 2, p[0] - (keepX0 + keepX1) / 2);
    if (s > 0) {
      double step = angle - previousAngle;
      // atan2 jumps at pi: from 3.1 to -3.1 the raw step is -6.2, corrected to about 0.08.
      if (step > M_PI) step -= 2 * M_PI;
      if (step < -M_PI) step += 2 * M_PI;
      turned += step;
    }
    previousAngle = angle;
  }
  // Either direction will do; a loop beside the keep would add up to 0.
  EXPECT_NEAR(std::fabs(turned), 2 * M_PI, 1e-3) << "once round the keep";
}

}  // namespace
