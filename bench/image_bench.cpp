// The image operations of resource loading on texture-sized images: the
// normal map and chain of a 256 x 256 height map, the chain of a 512 x 512
// colour map, resizing, conversion for upload, and the PNG and DDS readers.
// Run: build/bench/bench_image
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/image.h"

namespace {

// Pseudo-random bytes, made once so that the timings hold only a copy.
const std::vector<unsigned char>& randomBytes() {
  // The lambda runs on the first call only; later calls return the same vector.
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> out(512 * 512 * 4);
    unsigned state = 1;
    for (unsigned char& b : out) {
      state = state * 1103515245u + 12345u;
      // Takes bits 16 to 23, since the low bits of such a generator repeat after short periods.
      b = static_cast<unsigned char>(state >> 16);
    }
    return out;
  }();
  return bytes;
}

unsigned char* pattern(size_t bytes) {
  auto* block = static_cast<unsigned char*>(malloc(bytes));
  // Copies no more than the 1048576 random bytes there are. The largest request here, 512 x 512
  // RGBA, needs exactly that many; a larger image would need a larger source.
  memcpy(block, randomBytes().data(), std::min(bytes, randomBytes().size()));
  return block;
}

// Called inside the timed loops because the operations change the image in place, so each
// iteration needs a new one. The size is computed in size_t: 300 x 200 RGB8 takes 180000 bytes.
void fill(ImageBuffer& image, int width, int height, int format) {
  image.setPixels(pattern(size_t(width) * height * bytesPerPixel(format)), width, height, format, true, false);
}

std::string scratchFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void NormalMapAndChain256(benchmark::State& state) {
  for (auto _ : state) {
    ImageBuffer image;
    fill(image, 256, 256, FORMAT_I8);
    image.mipLevelCount = image.getFullMipLevelCount();
    image.toNormalMap(false, true);
    image.buildMipmaps();
    // Keeps the compiler from dropping the work as unused.
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(NormalMapAndChain256)->Unit(benchmark::kMicrosecond);

void MipChainRgba512(benchmark::State& state) {
  for (auto _ : state) {
    ImageBuffer image;
    fill(image, 512, 512, FORMAT_RGBA8);
    image.buildMipmaps();
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(MipChainRgba512)->Unit(benchmark::kMicrosecond);

void Resize300x200To256(benchmark::State& state) {
  // The benchmark argument is the filter's enum value, so each Arg below must be a ResizeFilter.
  const auto filter = static_cast<ResizeFilter>(state.range(0));
  for (auto _ : state) {
    ImageBuffer image;
    fill(image, 300, 200, FORMAT_RGB8);
    image.resize(256, 256, filter);
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(Resize300x200To256)
    ->Arg(RESIZE_NEAREST)
    ->Arg(RESIZE_BILINEAR)
    ->Arg(RESIZE_BICUBIC)
    ->Unit(benchmark::kMicrosecond);

void ConvertRgbToRgba512(benchmark::State& state) {
  for (auto _ : state) {
    ImageBuffer image;
    fill(image, 512, 512, FORMAT_RGB8);
    image.convert(FORMAT_RGBA8);
    benchmark::DoNotOptimize(image.pixels);
  }
}
BENCHMARK(ConvertRgbToRgba512)->Unit(benchmark::kMicrosecond);

void LoadGrayPng256(benchmark::State& state) {
  const std::string path = scratchFile("bench_image_height.png");
  {
    ImageBuffer image;
    fill(image, 256, 256, FORMAT_I8);
    // The file is written once, before the loop, so that only reading and decoding are timed.
    image.savePNG(path.c_str(), true);
  }
  for (auto _ : state) {
    ImageBuffer image;
    benchmark::DoNotOptimize(image.load(path.c_str(), ORDER_RGB, MIPMAPS_NONE));
  }
  std::filesystem::remove(path);
}
BENCHMARK(LoadGrayPng256)->Unit(benchmark::kMicrosecond);

void LoadDxt1Dds512(benchmark::State& state) {
  const std::string path = scratchFile("bench_image_colour.dds");
  {
    ImageBuffer image;
    // getDataSize works from the image's own fields, so size and format must be set before it can
    // tell how many bytes the whole chain needs; setPixels then receives a block of that length.
    image.width = image.height = 512;
    image.format = FORMAT_DXT1;
    image.setPixels(pattern(image.getDataSize(0, ImageBuffer::kAllLevels)), 512, 512, FORMAT_DXT1, true, true);
    image.saveDDS(path.c_str(), false);
  }
  for (auto _ : state) {
    ImageBuffer image;
    // Unlike the PNG case, this load is asked for BGR order and for mipmaps.
    benchmark::DoNotOptimize(image.load(path.c_str(), ORDER_BGR, MIPMAPS_BUILD));
  }
  // Removed only after the last iteration, since each one opens the file again.
  std::filesystem::remove(path);
}
BENCHMARK(LoadDxt1Dds512)->Unit(benchmark::kMicrosecond);

}  // namespace
