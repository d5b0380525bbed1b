#include <cmath>

#include "tools/common/tile_noise.h"
#include "tools/textures/materials.h"
#include "tools/textures/shading.h"

using namespace shading;
using tilenoise::fractal;
using tilenoise::hashUnit;
using tilenoise::wrap;

namespace {

constexpr int kCourses = 4;
constexpr double kTileTexels = 512.0;
constexpr double kJointHalf = 4.0;  // texels
constexpr double kChamfer = 12.0;
constexpr uint32_t kSeed = 303;

// Course c spans [courseTop(c), courseTop(c + 1)) in v; the boundaries are
// jittered but keep every course at least half its nominal height.
double courseTop(int c) {
  int wc = wrap(c, kCourses);
  double base = double(c) / kCourses;
  return base + (hashUnit(wc, 0, 0, kSeed) - 0.5) * 0.4 / kCourses;
}

int blocksInCourse(int wc) { return 2 + int(hashUnit(wc, 0, 1, kSeed) * 2.0); }

// Left edge of block b of course wc, in u; the course's first joint sits at a
// random offset so the vertical joints do not line up between courses.
double blockLeft(int wc, int b) {
  int n = blocksInCourse(wc);
  int wb = wrap(b, n);
  double offset = hashUnit(wc, 0, 2, kSeed);
  double turns = std::floor(double(b) / n);
  return offset + turns + (wb + (hashUnit(wc, wb, 3, kSeed) - 0.5) * 0.5) / n;
}

}  // namespace

MaterialSample StoneWallMaterial::sample(double u, double v) const {
  int course = int(std::floor(v * kCourses)) - 1;
  while (courseTop(course + 1) <= v) ++course;
  int wc = wrap(course, kCourses);
  double top = courseTop(course), bottom = courseTop(course + 1);

  int n = blocksInCourse(wc);
  int block = int(std::floor((u - blockLeft(wc, 0)) * n)) - 1;
  while (blockLeft(wc, block + 1) <= u) ++block;
  double left = blockLeft(wc, block), right = blockLeft(wc, block + 1);
  int blockId = wrap(block, n);

  double dx = std::min(u - left, right - u) * kTileTexels;
  double dy = std::min(v - top, bottom - v) * kTileTexels;
  double edge = std::min(dx, dy) + (fractal(u, v, 12, 5, kSeed + 1) - 0.5) * 18.0;

  // A rock face: broad swellings and sharp small pits, pillowed towards the
  // middle of the block.
  double broad = fractal(u, v, 8, 3, kSeed + 2 + uint32_t(blockId) * 13u + uint32_t(wc) * 101u);
  double fine = fractal(u, v, 64, 3, kSeed + 3);
  double t = (edge - kJointHalf) / kChamfer;
  double shoulder = edge > kJointHalf ? roundedShoulder(t) : 0.0;
  double pillow = smoothstep(0.0, 60.0, edge);
  double pits = smoothstep(0.60, 0.70, fractal(u, v, 48, 2, kSeed + 8));
  double face = 0.52 + 0.22 * pillow + 0.40 * (broad - 0.5) + 0.16 * (fine - 0.5) - 0.10 * pits;
  double joint = 0.06 + 0.06 * fractal(u, v, 64, 2, kSeed + 4);
  double height = lerp(joint, face, shoulder);

  // Grey stone, some blocks bluish, some warmer; darker in the pits.
  double pick = hashUnit(wc, blockId, 5, kSeed);
  Rgb stone = pick < 0.4 ? Rgb{0.50, 0.50, 0.49} : pick < 0.7 ? Rgb{0.47, 0.48, 0.50} : Rgb{0.54, 0.51, 0.46};
  stone = scaled(stone, 0.85 + 0.25 * hashUnit(wc, blockId, 6, kSeed));
  stone = scaled(stone, 0.70 + 0.50 * fine);
  stone = scaled(stone, 0.65 + 0.60 * broad);
  stone = mix(stone, Rgb{0.40, 0.42, 0.34}, 0.35 * smoothstep(0.55, 0.75, fractal(u, v, 6, 4, kSeed + 9)));
  stone = scaled(stone, (1.0 - 0.30 * pits) * (0.55 + 0.6 * face));
  stone = scaled(stone, 0.75 + 0.25 * smoothstep(0.0, 1.0, t));
  Rgb joints = scaled(Rgb{0.20, 0.20, 0.19}, 0.8 + 0.4 * fractal(u, v, 128, 2, kSeed + 7));
  Rgb c = mix(joints, stone, smoothstep(-0.1, 0.5, t));
  return {height, c.r, c.g, c.b};
}
