/*
 * Builds tiling noise from an integer hash: lattice points get hashed values, valueNoise blends
 * the four around a point, and fractal sums octaves of that. Tiling comes from wrapping the
 * lattice coordinates before they are hashed.
 */
#include "tools/common/tile_noise.h"

#include <cmath>
#include <initializer_list>

namespace tilenoise {

uint32_t hash(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  for (uint32_t v : {uint32_t(x), uint32_t(y), uint32_t(z)}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
  }
  return h;
}

double hashUnit(int32_t x, int32_t y, int32_t z, uint32_t seed) {
  // Keeps the top 24 bits, so the largest result is 1 - 2^-24, never 1.
  return double(hash(x, y, z, seed) >> 8) / double(1u << 24);
}

// Its slope is zero at 0 and 1, so neighbouring cells join without a crease.
static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double valueNoise(double x, double y, int period, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int32_t x0 = wrap(int32_t(fx), period), y0 = wrap(int32_t(fy), period);
  // With period 4, x = 3.5 blends column 3 with column 0, which closes the seam.
  int32_t x1 = wrap(x0 + 1, period), y1 = wrap(y0 + 1, period);
  double tx = fade(x - fx), ty = fade(y - fy);
  double a = hashUnit(x0, y0, 0, seed), b = hashUnit(x1, y0, 0, seed);
  double c = hashUnit(x0, y1, 0, seed), d = hashUnit(x1, y1, 0, seed);
  double top = a + (b - a) * tx;
  double bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

double fractal(double u, double v, int basePeriod, int octaves, uint32_t seed) {
  double sum = 0.0, weight = 0.0, amplitude = 1.0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * valueNoise(u * period, v * period, period, seed + uint32_t(o) * 7919u);
    weight += amplitude;
    amplitude *= 0.5;
    period *= 2;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; octaves must be at least 1, or this is 0 / 0.
  return sum / weight;
}

}  // namespace tilenoise
