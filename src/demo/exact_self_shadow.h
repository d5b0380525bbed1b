// The exact self-shadow term of a tiling height field, marched texel by
// texel: the reference the horizon maps approximate.
//
// From a continuous position (x, y) in texel units (column x, row y; texel
// (c, r) covers [c, c + 1) x [r, r + 1)), with h0 the height of the texel
// under it, the ray walks in the light's azimuth through every texel it
// crosses (a grid traversal), wrapping around the map's edges, up to `reach`
// texels of distance. Each crossed texel of height h counts with the
// distance t from the start to the middle of the ray's chord through it
// (the chord clipped at the reach); the horizon slope is the largest
// (h - h0) * heightScale / t, and 0 when nothing rises. A chord of zero
// length (the ray passing exactly through a corner) crosses nothing.
//
// The term is the self-shadow shaders' soft edge, applied to the sine of
// the light's elevation (0 when the light is at or below the surface, as
// the lookup cube has it) and the sine of the horizon's, atan(slope).
#pragma once

#include "util/math3d.h"

// The ray's full length in texels, as the horizon maps' 256 steps.
constexpr float kExactMarchReach = 256;

struct HeightField {
  const unsigned char* heights = nullptr;  // rows of `width` bytes, top row first
  int width = 0;
  int height = 0;

  // The height of texel (column, row), wrapped into the map.
  int at(int column, int row) const;
};

// The steepest slope from (x, y) along (dirX, dirY), which need not be of
// unit length; a zero direction looks along +x, as the lookup cube's
// azimuth does straight up.
double exactHorizonSlope(const HeightField& field, double x, double y, double dirX, double dirY,
                         double heightScale, double reach = kExactMarchReach);

// The sine of the light's elevation above the surface, from a tangent-space
// direction towards it: 0 at or below the surface.
double lightElevationSine(const Vector3& towardsLight);

// The soft edge: saturate((lightSine - horizonSine) * 6 + 0.5).
double selfShadowSoftEdge(double lightSine, double horizonSine);

// The exact term at (x, y) for a tangent-space direction towards the light.
double exactSelfShadowTerm(const HeightField& field, double x, double y, const Vector3& towardsLight,
                           double heightScale, double reach = kExactMarchReach);
