// Small shaping helpers shared by the materials.
#pragma once

#include <algorithm>
#include <cmath>

namespace shading {

inline double saturate(double x) { return std::clamp(x, 0.0, 1.0); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double smoothstep(double e0, double e1, double x) {
  double t = saturate((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
// A rounded shoulder: 0 at t = 0 rising to 1 at t = 1 like a quarter circle.
inline double roundedShoulder(double t) {
  t = saturate(t);
  return std::sqrt(1.0 - (1.0 - t) * (1.0 - t));
}

struct Rgb {
  double r, g, b;
};
inline Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}
inline Rgb scaled(const Rgb& a, double s) { return {a.r * s, a.g * s, a.b * s}; }

}  // namespace shading
