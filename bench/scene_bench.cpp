// The frame's passes over the castle on the device (Mesa llvmpipe without a
// GPU), from the start camera at 800 x 600. Run under an X display:
//   scripts/with-xvfb build/bench/bench_scene
// Each iteration ends by reading the back buffer back, which waits for the
// device; BM_Readback is that cost alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/preview/scene_renderer.h"

namespace {

SceneRenderer* scene() {
  static std::unique_ptr<SceneRenderer> instance;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto s = std::make_unique<SceneRenderer>();
    std::string error;
    if (s->open(HD_RUN_DIR, 800, 600, error)) {
      instance = std::move(s);
    } else {
      std::fprintf(stderr, "bench_scene: %s\n", error.c_str());
    }
  }
  return instance.get();
}

void BM_Readback(benchmark::State& state) {
  SceneRenderer* s = scene();
  if (!s) return state.SkipWithError("no device");
  std::vector<uint8_t> rgb;
  for (auto _ : state) s->readPixels(rgb);
}
BENCHMARK(BM_Readback)->Unit(benchmark::kMillisecond);

void BM_DistanceCube(benchmark::State& state) {
  SceneRenderer* s = scene();
  if (!s) return state.SkipWithError("no device");
  std::vector<uint8_t> rgb;
  Vector3 light = s->lightPosition(0);
  for (auto _ : state) {
    s->drawDistanceCube(light);
    s->readPixels(rgb);
  }
}
BENCHMARK(BM_DistanceCube)->Unit(benchmark::kMillisecond);

// Depth, the lit pass with one of the four programs (0 standard, 1 offset,
// 2 self-shadowing, 3 both) and the sky.
void BM_Scene(benchmark::State& state) {
  SceneRenderer* s = scene();
  if (!s) return state.SkipWithError("no device");
  SceneView view;
  view.selfShadowing = state.range(0) >= 2;
  view.offsetMapping = state.range(0) & 1;
  std::vector<uint8_t> rgb;
  Vector3 light = s->lightPosition(0);
  s->drawDistanceCube(light);
  for (auto _ : state) {
    s->drawScene(view, light);
    s->readPixels(rgb);
  }
}
BENCHMARK(BM_Scene)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
  SceneRenderer* s = scene();
  if (!s) return state.SkipWithError("no device");
  SceneView view;
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    view.time += 0.02f;
    s->drawFrame(view);
    s->readPixels(rgb);
  }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
