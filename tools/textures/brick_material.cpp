#include <cmath>

#include "tools/common/tile_noise.h"
#include "tools/textures/materials.h"
#include "tools/textures/shading.h"

using namespace shading;
using tilenoise::fractal;
using tilenoise::hashUnit;

namespace {

constexpr int kCourses = 16;
constexpr int kBricksPerCourse = 8;
constexpr double kTileTexels = 512.0;
constexpr double kBrickWidth = kTileTexels / kBricksPerCourse;  // texels
constexpr double kCourseHeight = kTileTexels / kCourses;
constexpr double kMortarHalf = 3.0;  // texels from the brick's nominal edge
constexpr double kBevel = 4.0;
constexpr uint32_t kSeed = 101;

}  // namespace

MaterialSample BrickMaterial::sample(double u, double v) const {
  int course = int(std::floor(v * kCourses));
  double fv = v * kCourses - course;
  double shift = (course & 1) ? 0.5 : 0.0;
  double bu = u * kBricksPerCourse + shift;
  int brick = int(std::floor(bu));
  double fu = bu - brick;
  int brickId = tilenoise::wrap(brick, kBricksPerCourse);
  int courseId = tilenoise::wrap(course, kCourses);

  // Distance in texels from the brick's edge, its outline roughened a little
  // so the mortar line wanders.
  double edgeNoise = (fractal(u, v, 32, 3, kSeed + 1) - 0.5) * 3.0;
  double dx = std::min(fu, 1.0 - fu) * kBrickWidth;
  double dy = std::min(fv, 1.0 - fv) * kCourseHeight;
  double edge = std::min(dx, dy) + edgeNoise;

  double grain = fractal(u, v, 64, 4, kSeed + 2);
  double mortarHeight = 0.18 + 0.10 * fractal(u, v, 128, 2, kSeed + 3);
  double faceHeight = 0.78 + 0.10 * (hashUnit(brickId, courseId, 1, kSeed) - 0.5) + 0.08 * (grain - 0.5);
  double t = (edge - kMortarHalf) / kBevel;
  double inBrick = edge > kMortarHalf ? roundedShoulder(t) : 0.0;
  double height = lerp(mortarHeight, faceHeight, inBrick);

  // Per-brick clay colour between dark red-brown and orange, darker where
  // the face rounds into the joint, speckled by the grain.
  double hue = hashUnit(brickId, courseId, 2, kSeed);
  double tone = hashUnit(brickId, courseId, 3, kSeed);
  Rgb clay = mix(Rgb{0.46, 0.17, 0.11}, Rgb{0.66, 0.30, 0.17}, hue);
  clay = mix(clay, Rgb{0.36, 0.22, 0.16}, 0.35 * tone * tone);
  clay = scaled(clay, 0.80 + 0.35 * grain);
  clay = scaled(clay, 0.75 + 0.25 * smoothstep(0.0, 1.0, t));
  Rgb mortar = scaled(Rgb{0.50, 0.48, 0.45}, 0.80 + 0.30 * fractal(u, v, 128, 2, kSeed + 4));
  // Mortar in the shadow of the brick shoulders is a little darker.
  double cavity = smoothstep(kMortarHalf + 1.0, -1.0, edge);
  mortar = scaled(mortar, 1.0 - 0.25 * (1.0 - cavity));
  Rgb c = mix(mortar, clay, smoothstep(-0.2, 0.6, t));
  return {height, c.r, c.g, c.b};
}
