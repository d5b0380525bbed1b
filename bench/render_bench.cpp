// The renderer's own costs, on a device that records calls: state
// filtering in apply() when nothing changes (the common case between the
// draws of one pass), and the level copies of a texture upload.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "image/image_buffer.h"
#include "render/d3d9_backend.h"
// The recording device of tests/render.
#include "support/recording_device.h"

namespace {

ImageBuffer* dxt1Chain(int size) {
  auto* image = new ImageBuffer;
  image->setPixels(nullptr, size, size, FORMAT_DXT1, true, true);
  size_t bytes = image->getDataSize(0, image->mipLevelCount);
  image->pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
  return image;
}

void BM_ApplyUnchangedLitPass(benchmark::State& state) {
  RecordingDevice device;
  D3D9Backend backend(device.caps, &device);
  TextureHandle textures[5];
  for (TextureHandle& t : textures) t = backend.addTexture(dxt1Chain(8), 0);
  ShaderRecord shader;
  shader.inUse = -1;
  ShaderHandle handle = backend.insertShader(shader);
  for (auto _ : state) {
    for (int unit = 0; unit < 5; unit++) backend.pendingTexture[unit] = textures[unit];
    backend.pendingShader = handle;
    backend.apply();
  }
  device.take();
  backend.releaseAll();
}
BENCHMARK(BM_ApplyUnchangedLitPass);

void BM_AddTextureDxt1(benchmark::State& state) {
  RecordingDevice device;
  D3D9Backend backend(device.caps, &device);
  int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TextureHandle handle = backend.addTexture(dxt1Chain(size), 0);
    backend.removeTexture(handle);
    device.take();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size) * size / 2);
}
BENCHMARK(BM_AddTextureDxt1)->Arg(512);

}  // namespace
