// Fractal gradient noise that tiles in all three directions, and the
// 128 x 128 x 128 noise volume the sky animates its clouds from.
//
// The noise tables come from the C runtime's pseudo-random sequence
// (state = state * 214013 + 2531011, draws (state >> 16) & 0x7FFF, first
// 41, 18467, 6334), so the first volume after start is always the same.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/math3d.h"

class VolumeBuffer;

// The linear congruential generator; a fresh one starts at state 1.
struct PseudoRandom {
  std::uint32_t state = 1;
  int draw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// The process-wide generator: state 1 at start, never reseeded.
PseudoRandom& processRandom();

constexpr int NOISE_TABLE_ENTRIES = 4096;
constexpr int NOISE_TABLE_SIZE = NOISE_TABLE_ENTRIES * 2 + 2;

// Entries 4096 + i repeat entry i. Only noisePerm and noiseGrad3 are read by
// the noise; the other two take their draws from the same sequence.
extern int noisePerm[NOISE_TABLE_SIZE];
extern float noiseGrad1[NOISE_TABLE_SIZE];
extern Vector2 noiseGrad2[NOISE_TABLE_SIZE];
extern Vector3 noiseGrad3[NOISE_TABLE_SIZE];

// Fills the tables from the process-wide generator; each call consumes a
// further stretch of its sequence and so gives new tables.
void initNoise();
// The same from a given generator.
void initNoise(PseudoRandom& random);

// Gradient noise, 0 at integer points, lattice period 256.
float noise3(float x, float y, float z);
// Noise repeating with periods w, h, d over [0, w] x [0, h] x [0, d].
float tileNoise3(float x, float y, float z, float w, float h, float d);
// Octaves of tileNoise3 from frequency f down to 1, each weighted 1 / its
// frequency.
float fractalTileNoise3(float x, float y, float z, float w, float h, float d, float f);

constexpr int NOISE_VOLUME_SIZE = 128;

// Slices firstSlice ... firstSlice + sliceCount - 1 of the noise volume
// before its stretch, 128 x 128 bytes each, written to out. threadCount 0
// uses every core.
void computeNoiseSlices(unsigned char* out, int firstSlice, int sliceCount, int threadCount = 0);
// Stretches bytes so that the smallest becomes 0 and the largest 255; bytes
// that are all equal stay as they are.
void stretchNoiseBytes(unsigned char* bytes, std::size_t count);
// Replaces volume with the stretched 128 x 128 x 128 noise volume (FORMAT_I8,
// one level, owned) from the current tables.
void computeNoiseVolume(VolumeBuffer& volume, int threadCount = 0);
