/*
 * Fills the permutation and gradient tables from a pseudo-random sequence and evaluates tiling
 * noise from them, one point at a time. The tables are shared globals, so initNoise has to run
 * before noise3. fractalTileNoise3 sums octaves of tileNoise3, which blends eight noise3 values.
 * The row-wise volume code repeats this arithmetic in the same order, so a change here has to be
 * made there too.
 */
#include <cassert>
#include <cmath>

#include "demo/noise_volume.h"

int noisePerm[NOISE_TABLE_SIZE];
float noiseGrad1[NOISE_TABLE_SIZE];
Vector2 noiseGrad2[NOISE_TABLE_SIZE];
Vector3 noiseGrad3[NOISE_TABLE_SIZE];

namespace {

constexpr int B = NOISE_TABLE_ENTRIES;

// A coordinate from -1 to 4095/4096 in steps of 1/4096.
float randomCoordinate(PseudoRandom& random) { return static_cast<float>(random.draw() % (B + B) - B) / B; }

// Unit length by multiplying with the reciprocal length; a zero vector (one
// draw in 8192^2) stays zero instead of turning into NaNs.
Vector2 unit(Vector2 v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length == 0.0f) return v;
  float inverse = 1.0f / length;
  return {v.x * inverse, v.y * inverse};
}

Vector3 unit(Vector3 v) {
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) return v;
  return normalize(v);
}

// Zero slope at both ends lets neighbouring cells join without a crease; t = 0.25 gives 0.0625 *
// 2.5 = 0.15625.
inline float sCurve(float t) { return t * t * (3.0f - 2.0f * t); }
inline float lerp(float t, float a, float b) { return a + t * (b - a); }

}  // namespace

PseudoRandom& processRandom() {
  static PseudoRandom random;
  return random;
}

void initNoise() { initNoise(processRandom()); }

void initNoise(PseudoRandom& random) {
  // Each entry takes six draws in this order; dropping or moving one changes the later entries and
  // the shuffle.
  for (int i = 0; i < B; i++) {
    noisePerm[i] = i;
    noiseGrad1[i] = randomCoordinate(random);
    Vector2 v2;
    v2.x = randomCoordinate(random);
    v2.y = randomCoordinate(random);
    noiseGrad2[i] = unit(v2);
    Vector3 v3;
    v3.x = randomCoordinate(random);
    v3.y = randomCoordinate(random);
    v3.z = randomCoordinate(random);
    noiseGrad3[i] = unit(v3);
  }
  for (int i = B - 1; i > 0; i--) {
    int j = random.draw() % B;
    int k = noisePerm[i];
    noisePerm[i] = noisePerm[j];
    noisePerm[j] = k;
  }
  // The repeat lets a permutation value plus a cell number, at most 4095 + 255, index without
  // wrapping. The loop must ascend: entry 8192 copies entry 4096, which i = 0 wrote.
  for (int i = 0; i < B + 2; i++) {
    noisePerm[B + i] = noisePerm[i];
    noiseGrad1[B + i] = noiseGrad1[i];
    noiseGrad2[B + i] = noiseGrad2[i];
    noiseGrad3[B + i] = noiseGrad3[i];
  }
}

float noise3(float x, float y, float z) {
  auto setup = [](float v, int& b0, int& b1, float& r0, float& r1) {
    // The shift makes truncation act as floor for coordinates above -4096: -0.25 becomes 4095.75,
    // so b0 = 255, b1 = 0, r0 = 0.75 and r1 = -0.25.
    float t = v + 4096.0f;
    int whole = static_cast<int>(t);
    b0 = whole & 255;
    b1 = (b0 + 1) & 255;
    r0 = t - static_cast<float>(whole);
    r1 = r0 - 1.0f;
  };
  int bx0, bx1, by0, by1, bz0, bz1;
  float rx0, rx1, ry0, ry1, rz0, rz1;
  setup(x, bx0, bx1, rx0, rx1);
  setup(y, by0, by1, ry0, ry1);
  setup(z, bz0, bz1, rz0, rz1);

  const int* P = noisePerm;
  const Vector3* G = noiseGrad3;
  int i = P[bx0];
  int j = P[bx1];
  int b00 = P[i + by0];
  int b10 = P[j + by0];
  int b01 = P[i + by1];
  int b11 = P[j + by1];

  float sx = sCurve(rx0);
  float sy = sCurve(ry0);
  float sz = sCurve(rz0);
  auto at = [G](int index, float a, float b, float c) {
    const Vector3& q = G[index];
    return q.x * a + q.y * b + q.z * c;
  };

  float u = at(b00 + bz0, rx0, ry0, rz0);
  float v = at(b10 + bz0, rx1, ry0, rz0);
  float a = lerp(sx, u, v);
  u = at(b01 + bz0, rx0, ry1, rz0);
  v = at(b11 + bz0, rx1, ry1, rz0);
  float b = lerp(sx, u, v);
  float c = lerp(sy, a, b);

  u = at(b00 + bz1, rx0, ry0, rz1);
  v = at(b10 + bz1, rx1, ry0, rz1);
  a = lerp(sx, u, v);
  u = at(b01 + bz1, rx0, ry1, rz1);
  v = at(b11 + bz1, rx1, ry1, rz1);
  b = lerp(sx, u, v);
  float d = lerp(sy, a, b);

  return lerp(sz, c, d);
}

// The weights add up to w * h * d. At x = 0 the samples shifted by w weigh nothing; at x = w only
// they count, taken at 0, so both edges agree. The division needs nonzero periods.
float tileNoise3(float x, float y, float z, float w, float h, float d) {
  return (noise3(x, y, z) * (w - x) * (h - y) * (d - z) + noise3(x - w, y, z) * x * (h - y) * (d - z) +
          noise3(x, y - h, z) * (w - x) * y * (d - z) + noise3(x - w, y - h, z) * x * y * (d - z) +
          noise3(x, y, z - d) * (w - x) * (h - y) * z + noise3(x - w, y, z - d) * x * (h - y) * z +
          noise3(x, y - h, z - d) * (w - x) * y * z + noise3(x - w, y - h, z - d) * x * y * z) /
         (w * h * d);
}

float fractalTileNoise3(float x, float y, float z, float w, float h, float d, float f) {
  assert(f > 0.0f);
  float sum = 0.0f;
  // The periods scale with the point, so each octave tiles as well. f = 5 sums 5, 2.5 and 1.25; a
  // start below 1 still gets one octave.
  do {
    sum = sum + tileNoise3(f * x, f * y, f * z, f * w, f * h, f * d) / f;
    f = f / 2.0f;
  } while (f >= 1.0f);
  return sum;
}
