// The precomputations in their plain form (as defined, one value at a time)
// and in their shipped form (rows shared, several values at a time, every
// core), side by side. The "/threads:1" cases limit the shipped form to one
// core. Run: build/bench/bench_precompute
#include <benchmark/benchmark.h>

#include <vector>

#include "demo/noise_volume.h"
#include "demo/reference_noise.h"
#include "image/volume_buffer.h"

namespace {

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

}  // namespace
