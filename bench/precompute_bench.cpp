// The precomputations in their plain form (as defined, one value at a time)
// and in their shipped form (rows shared, several values at a time, every
// core), side by side. The "/threads:1" cases limit the shipped form to one
// core. Run: build/bench/bench_precompute
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "precompute/horizon_map.h"
#include "precompute/lookup_cube.h"
#include "demo/noise_volume.h"
#include "support/reference_horizon_map.h"
#include "support/reference_lookup_cube.h"
#include "support/reference_noise.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"

namespace {

// A tileable 256 x 256 height map with bricks, mortar and grain, like the
// demo's.
void brickHeights(ImageBuffer& image) {
  auto* bytes = static_cast<unsigned char*>(std::malloc(256 * 256));
  unsigned state = 1;
  for (int y = 0; y < 256; y++) {
    for (int x = 0; x < 256; x++) {
      state = state * 1103515245u + 12345u;
      int grain = (state >> 16) % 24;
      bool mortar = y % 32 < 3 || (x + (y / 32 % 2) * 32) % 64 < 3;
      bytes[y * 256 + x] = static_cast<unsigned char>(mortar ? 30 + grain : 200 + grain);
    }
  }
  image.setPixels(bytes, 256, 256, FORMAT_I8, true, false);
}

void BM_HorizonMapPlain(benchmark::State& state) {
  ImageBuffer heights;
  brickHeights(heights);
  for (auto _ : state) {
    auto* bytes = static_cast<unsigned char*>(std::malloc(64 * 64 * 16));
    referenceHorizonMap(bytes, heights.pixels, 256, 256, 64, 64, 16, 0.12f);
    benchmark::DoNotOptimize(bytes);
    std::free(bytes);
  }
}
BENCHMARK(BM_HorizonMapPlain)->Unit(benchmark::kMillisecond);

void BM_HorizonMapFast(benchmark::State& state) {
  ImageBuffer heights;
  brickHeights(heights);
  for (auto _ : state) {
    VolumeBuffer map;
    computeHorizonMap(map, heights, 64, 64, 16, 0.12f, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(map.pixels);
  }
}
BENCHMARK(BM_HorizonMapFast)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NoiseVolumePlain(benchmark::State& state) {
  PseudoRandom random;
  initNoise(random);
  std::vector<unsigned char> bytes(128 * 128 * 128);
  for (auto _ : state) {
    referenceNoiseVolume(bytes.data());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_NoiseVolumePlain)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NoiseVolumeFast(benchmark::State& state) {
  PseudoRandom random;
  initNoise(random);
  for (auto _ : state) {
    VolumeBuffer volume;
    computeNoiseVolume(volume, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(volume.pixels);
  }
}
BENCHMARK(BM_NoiseVolumeFast)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookupCubePlain(benchmark::State& state) {
  // Six new faces each time, as the shipped form makes.
  for (auto _ : state) {
    for (int f = 0; f < 6; f++) {
      auto* face = static_cast<unsigned char*>(std::malloc(256 * 256 * 3));
      referenceLookupFace(face, f, 256);
      benchmark::DoNotOptimize(face);
      std::free(face);
    }
  }
}
BENCHMARK(BM_LookupCubePlain)->Unit(benchmark::kMillisecond);

void BM_LookupCubeFast(benchmark::State& state) {
  for (auto _ : state) {
    ImageBuffer images[6];
    ImageBuffer* faces[6] = {&images[0], &images[1], &images[2], &images[3], &images[4], &images[5]};
    computeHorizonLookupFaces(faces, 256, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(images[0].pixels);
  }
}
BENCHMARK(BM_LookupCubeFast)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
