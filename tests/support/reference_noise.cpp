/*
 * Samples fractal noise on a 128 by 128 grid per slice and maps it to bytes, v = 0 giving 127. The
 * volume version then stretches its bytes to the full range in a second pass, once the extremes
 * are known.
 */
#include "support/reference_noise.h"

#include "demo/noise_volume.h"

void referenceNoiseSlices(unsigned char* out, int firstSlice, int sliceCount) {
  const float C = 0.026328124f;
  unsigned char* b = out;
  for (int z = firstSlice; z < firstSlice + sliceCount; z++) {
    for (int y = 0; y < 128; y++) {
      for (int x = 0; x < 128; x++) {
        float v = fractalTileNoise3(x * C, y * C, z * C, 3.37f, 3.37f, 3.37f, 12);
        *b++ = static_cast<unsigned char>(static_cast<int>((v + 1) * 127.5f));
      }
    }
  }
}

void referenceNoiseVolume(unsigned char* out) {
  const float C = 0.026328124f;
  unsigned char lo = 255, hi = 0;
  unsigned char* b = out;
  for (int z = 0; z < 128; z++) {
    for (int y = 0; y < 128; y++) {
      for (int x = 0; x < 128; x++) {
        float v = fractalTileNoise3(x * C, y * C, z * C, 3.37f, 3.37f, 3.37f, 12);
        *b = static_cast<unsigned char>(static_cast<int>((v + 1) * 127.5f));
        if (*b < lo) lo = *b;
        if (*b > hi) hi = *b;
        b++;
      }
    }
  }
  // A constant volume stays as it is, avoiding division by zero.
  if (hi == lo) return;
  for (int i = 0; i < 128 * 128 * 128; i++) {
    // With lo 50 and hi 200, 125 becomes 19125 / 150, truncated to 127.
    out[i] = static_cast<unsigned char>((unsigned(out[i]) * 255 - unsigned(lo) * 255) / unsigned(hi - lo));
  }
}
