#include "tools/light_path/light_path.h"

#include <cmath>

std::vector<Vector3> lightPathPoints() {
  // An ellipse round the keep's middle, its radius and height varied point
  // by point. The floor is at -400 and the wall walk at -60.
  constexpr int kPoints = 12;
  constexpr float kCentreX = 150.0f, kCentreZ = 350.0f;
  constexpr float kRadiusX = 700.0f, kRadiusZ = 620.0f;
  const float wobble[kPoints] = {1.00f, 0.92f, 1.05f, 0.95f, 0.88f, 1.02f,
                                 0.97f, 0.90f, 1.04f, 0.93f, 1.00f, 0.96f};
  const float height[kPoints] = {-300.0f, -220.0f, -150.0f, -200.0f, -320.0f, -340.0f,
                                 -260.0f, -160.0f, -130.0f, -210.0f, -310.0f, -330.0f};
  std::vector<Vector3> points;
  for (int i = 0; i < kPoints; ++i) {
    double a = 2.0 * M_PI * i / kPoints;
    points.push_back({kCentreX + kRadiusX * wobble[i] * float(std::cos(a)), height[i],
                      kCentreZ + kRadiusZ * wobble[i] * float(std::sin(a))});
  }
  return points;
}
