// Deterministic, tileable noise for the texture generators: an integer hash,
// periodic value noise and its fractal sum. Everything is pure arithmetic on
// doubles and integers, so the same inputs give the same bits on every run.
#pragma once

#include <cstdint>

namespace tilenoise {

// A well-mixed 32-bit hash of up to three integers and a seed.
uint32_t hash(int32_t x, int32_t y, int32_t z, uint32_t seed);
// The hash as a double in [0, 1).
double hashUnit(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Smooth value noise in [0, 1] on an integer lattice that repeats every
// period cells in x and y.
double valueNoise(double x, double y, int period, uint32_t seed);

// Octaves of valueNoise over the unit square (u, v in [0, 1)), the first with
// basePeriod cells across, each next one twice as fine and half as strong.
// The sum is normalised to [0, 1] and tiles with period 1 in u and v.
double fractal(double u, double v, int basePeriod, int octaves, uint32_t seed);

// Positive remainder of a modulo b (b > 0).
inline int32_t wrap(int32_t a, int32_t b) {
  int32_t r = a % b;
  return r < 0 ? r + b : r;
}

}  // namespace tilenoise
