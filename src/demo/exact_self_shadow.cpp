/*
 * Walks a ray through the height field from texel to texel, keeps the steepest rise, and compares
 * its sine with the light's to give a term from 0 (shadowed) to 1 (lit). exactSelfShadowTerm
 * chains the other functions; none keeps state, and the field's width and height must not be zero.
 */
#include "demo/exact_self_shadow.h"

#include <algorithm>
#include <cmath>
#include <limits>

int HeightField::at(int column, int row) const {
  // The remainder keeps the sign: column -1 of 256 gives -1, which the addition below turns into
  // 255.
  int c = column % width;
  int r = row % height;
  if (c < 0) c += width;
  if (r < 0) r += height;
  return heights[static_cast<long>(r) * width + c];
}

double exactHorizonSlope(const HeightField& field, double x, double y, double dirX, double dirY,
                         double heightScale, double reach) {
  const double length = std::sqrt(dirX * dirX + dirY * dirY);
  if (length == 0) {
    dirX = 1;
    dirY = 0;
  } else {
    dirX /= length;
    dirY /= length;
  }
  const double never = std::numeric_limits<double>::infinity();
  int column = static_cast<int>(std::floor(x));
  int row = static_cast<int>(std::floor(y));
  const int h0 = field.at(column, row);
  const int stepX = dirX > 0 ? 1 : (dirX < 0 ? -1 : 0);
  const int stepY = dirY > 0 ? 1 : (dirY < 0 ? -1 : 0);
  // Distances along the ray to the next column and row boundary, and
  // between boundaries.
  const double deltaX = stepX != 0 ? 1 / std::fabs(dirX) : never;
  const double deltaY = stepY != 0 ? 1 / std::fabs(dirY) : never;
  // From x = 2.25 with dirX = 0.6, deltaX is 1.667 and the first column boundary lies 0.75 * 1.667
  // = 1.25 along the ray.
  double nextX = stepX > 0 ? (column + 1 - x) * deltaX : (stepX < 0 ? (x - column) * deltaX : never);
  double nextY = stepY > 0 ? (row + 1 - y) * deltaY : (stepY < 0 ? (y - row) * deltaY : never);

  double slope = 0;
  for (;;) {
    const double enter = std::min(nextX, nextY);
    if (enter >= reach) break;
    // Through a corner exactly, the ray steps diagonally.
    const bool crossX = nextX <= nextY;
    const bool crossY = nextY <= nextX;
    if (crossX) {
      column += stepX;
      nextX += deltaX;
    }
    if (crossY) {
      row += stepY;
      nextY += deltaY;
    }
    const int rise = field.at(column, row) - h0;
    if (rise <= 0) continue;
    const double exit = std::min(std::min(nextX, nextY), reach);
    // The divisor is above 0 even when the start lies on a boundary: enter is then 0, but exit is
    // not.
    slope = std::max(slope, rise * heightScale / (0.5 * (enter + exit)));
  }
  return slope;
}

double lightElevationSine(const Vector3& towardsLight) {
  const Vector3& l = towardsLight;
  if (l.z <= 0) return 0;
  return l.z / std::sqrt(double(l.x) * l.x + double(l.y) * l.y + double(l.z) * l.z);
}

double selfShadowSoftEdge(double lightSine, double horizonSine) {
  // Equal sines give 0.5; the edge runs from 1/12 below the horizon's sine to 1/12 above it.
  return std::clamp((lightSine - horizonSine) * 6 + 0.5, 0.0, 1.0);
}

double exactSelfShadowTerm(const HeightField& field, double x, double y, const Vector3& towardsLight,
                           double heightScale, double reach) {
  const Vector3& l = towardsLight;
  const double slope = exactHorizonSlope(field, x, y, l.x, l.y, heightScale, reach);
  // A slope of 0.75 becomes a sine of 0.75 / 1.25 = 0.6.
  return selfShadowSoftEdge(lightElevationSine(l), slope / std::sqrt(1 + slope * slope));
}
