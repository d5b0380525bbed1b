#include "tools/light_path/light_path.h"

#include <cmath>

std::vector<Vector3> lightPathPoints() {
  // An ellipse round the keep's middle, its radius and height varied point
  // by point, starting south of the keep, between it and the start camera,
  // so the first frames show the keep's lit face and its shadow. The floor
  // is at -400 and the wall walk at -60.
  constexpr int kPoints = 12;
  constexpr float kCentreX = 150.0f, kCentreZ = 350.0f;
  constexpr float kRadiusX = 700.0f, kRadiusZ = 620.0f;
  const float wobble[kPoints] = {1.00f, 0.92f, 1.05f, 0.95f, 0.88f, 1.02f,
                                 0.97f, 0.90f, 1.04f, 0.93f, 1.00f, 0.96f};
  const float height[kPoints] = {-250.0f, -170.0f, -90.0f, -140.0f, -230.0f, -260.0f,
                                 -190.0f, -110.0f, -70.0f, -150.0f, -220.0f, -240.0f};
  std::vector<Vector3> points;
  for (int i = 0; i < kPoints; ++i) {
    double a = 2.0 * M_PI * i / kPoints - 0.5 * M_PI;
    points.push_back({kCentreX + kRadiusX * wobble[i] * float(std::cos(a)), height[i],
                      kCentreZ + kRadiusZ * wobble[i] * float(std::sin(a))});
  }
  return points;
}
