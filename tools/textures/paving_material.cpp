#include <cmath>

#include "tools/common/tile_noise.h"
#include "tools/textures/materials.h"
#include "tools/textures/shading.h"

using namespace shading;
using tilenoise::fractal;
using tilenoise::hashUnit;
using tilenoise::wrap;

namespace {

constexpr int kCells = 6;
constexpr double kCellTexels = 512.0 / kCells;
constexpr double kJointHalf = 2.5;  // texels
constexpr double kShoulder = 16.0;  // texels over which a stone's top rounds off
constexpr uint32_t kSeed = 202;

struct Point {
  double x, y;
};

// The jittered feature point of cell (cx, cy), in cell units; the cell's
// identity wraps so the pattern tiles.
Point featurePoint(int cx, int cy) {
  int wx = wrap(cx, kCells), wy = wrap(cy, kCells);
  return {cx + 0.5 + 0.75 * (hashUnit(wx, wy, 0, kSeed) - 0.5),
          cy + 0.5 + 0.75 * (hashUnit(wx, wy, 1, kSeed) - 0.5)};
}

}  // namespace

MaterialSample PavingMaterial::sample(double u, double v) const {
  double px = u * kCells, py = v * kCells;
  int ix = int(std::floor(px)), iy = int(std::floor(py));

  // The nearest feature point names the stone.
  Point nearest{};
  int nearestX = 0, nearestY = 0;
  double best = 1e30;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      Point p = featurePoint(ix + dx, iy + dy);
      double d = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
      if (d < best) {
        best = d;
        nearest = p;
        nearestX = ix + dx;
        nearestY = iy + dy;
      }
    }
  }
  // Distance to the stone's outline: the nearest bisector with a neighbour.
  double edge = 1e30;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (ix + dx == nearestX && iy + dy == nearestY) continue;
      Point p = featurePoint(ix + dx, iy + dy);
      double nx = p.x - nearest.x, ny = p.y - nearest.y;
      double len = std::sqrt(nx * nx + ny * ny);
      double mx = 0.5 * (p.x + nearest.x), my = 0.5 * (p.y + nearest.y);
      edge = std::min(edge, ((mx - px) * nx + (my - py) * ny) / len);
    }
  }
  edge = edge * kCellTexels + (fractal(u, v, 24, 3, kSeed + 1) - 0.5) * 5.0;

  int sx = wrap(nearestX, kCells), sy = wrap(nearestY, kCells);
  double rough = fractal(u, v, 48, 4, kSeed + 2);
  double t = (edge - kJointHalf) / kShoulder;
  double shoulder = edge > kJointHalf ? roundedShoulder(t) : 0.0;
  double top = 0.70 + 0.12 * (hashUnit(sx, sy, 2, kSeed) - 0.5) + 0.10 * (rough - 0.5);
  double joint = 0.10 + 0.08 * fractal(u, v, 96, 2, kSeed + 3);
  double height = lerp(joint, top, shoulder);

  // Stones in weathered greys, buff and ochre; the joints hold dark grit.
  double pick = hashUnit(sx, sy, 3, kSeed);
  Rgb stone = pick < 0.45 ? Rgb{0.52, 0.50, 0.47} : pick < 0.75 ? Rgb{0.58, 0.52, 0.42} : Rgb{0.55, 0.45, 0.33};
  double shade = hashUnit(sx, sy, 4, kSeed);
  stone = scaled(stone, 0.82 + 0.30 * shade);
  double mottle = fractal(u, v, 12, 5, kSeed + 4);
  stone = scaled(stone, 0.78 + 0.40 * mottle);
  stone = scaled(stone, 0.80 + 0.20 * smoothstep(0.0, 0.8, t));
  Rgb grit = scaled(Rgb{0.23, 0.21, 0.18}, 0.7 + 0.6 * fractal(u, v, 128, 2, kSeed + 5));
  Rgb c = mix(grit, stone, smoothstep(-0.1, 0.5, t));
  return {height, c.r, c.g, c.b};
}
