/*
 * Reads and prepares the demo's images on a separate thread and delivers them through a future.
 * prefetch fills one PrefetchedResources and shares nothing with the caller until the future hands
 * it over. A piece that cannot be read stays null without stopping the others, except that a
 * material without its height map skips its colour map too.
 */
#include "demo/resource_prefetch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "demo/cache_folder.h"
#include "demo/noise_volume.h"
#include "precompute/lookup_cube.h"
#include "render/render_backend.h"

namespace {

std::unique_ptr<ImageBuffer> readImage(const char* path, unsigned flags, bool rgbOrder) {
  auto image = std::make_unique<ImageBuffer>();
  if (!readTextureImage(*image, path, flags, rgbOrder)) return nullptr;
  return image;
}

// The height map read as DemoResources reads it, made a normal map.
void prefetchMaterial(const Material& material, bool rgbOrder, PrefetchedMaterial& out) {
  auto heights = std::make_unique<ImageBuffer>();
  if (!heights->load(material.heightMap, true, 0)) return;
  // The highest height and the copy have to be taken here, while the image still holds plain
  // heights; the next step turns the same image into the normal map.
  out.highestHeight = highestHeight(*heights);
  out.marchHeights = copyOfHeights(*heights);
  constexpr unsigned kNormalMap = TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA;
  if (prepareTextureImage(*heights, kNormalMap, rgbOrder)) out.normalMap = std::move(heights);
  out.colorMap = readImage(material.colorMap, TEX_PLAIN, rgbOrder);
}

std::unique_ptr<PrefetchedResources> prefetch(bool rgbOrder, bool readNoiseCache) {
  auto ready = std::make_unique<PrefetchedResources>();
  ready->rgbOrder = rgbOrder;
  for (int m = 0; m < kMaterialCount; m++) prefetchMaterial(kMaterials[m], rgbOrder, ready->materials[m]);
  ready->particle = readImage(kParticleTextureFile, TEX_PLAIN, rgbOrder);
  // Plain pointers for the call only; lookupFaces keeps the ownership.
  ImageBuffer* faces[6];
  for (int f = 0; f < 6; f++) {
    ready->lookupFaces[f] = std::make_unique<ImageBuffer>();
    faces[f] = ready->lookupFaces[f].get();
  }
  computeHorizonLookupFaces(faces, kLookupCubeSize);
  if (readNoiseCache) {
    auto noise = std::make_unique<VolumeBuffer>();
    if (loadCacheFile(*noise, kNoiseCacheFile, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE))
      ready->noise = std::move(noise);
  }
  return ready;
}

}  // namespace

int highestHeight(const ImageBuffer& heights) {
  const unsigned char* p = heights.getLevelPixels(0);
  const std::size_t count = std::size_t(heights.getWidth(0)) * heights.getHeight(0);
  // An empty image has no largest element to read, so it counts as height 0.
  return count > 0 ? *std::max_element(p, p + count) : 0;
}

std::unique_ptr<ImageBuffer> copyOfHeights(const ImageBuffer& heights) {
  if (heights.format != FORMAT_I8 || heights.getLevelPixels(0) == nullptr) return nullptr;
  const int w = heights.getWidth(0), h = heights.getHeight(0);
  auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(w) * h));
  if (bytes == nullptr) return nullptr;
  std::memcpy(bytes, heights.getLevelPixels(0), std::size_t(w) * h);
  auto copy = std::make_unique<ImageBuffer>();
  copy->setPixels(bytes, w, h, FORMAT_I8, true, false);
  return copy;
}

std::future<std::unique_ptr<PrefetchedResources>> prefetchResources(bool rgbOrder, bool readNoiseCache) {
  try {
    // The async policy forces a new thread; the default could put the work off until get(). The
    // future's destructor waits for the task, and an exception thrown in prefetch comes out of
    // get().
    return std::async(std::launch::async, prefetch, rgbOrder, readNoiseCache);
  } catch (const std::system_error&) {
    return {};  // no thread to be had: the load reads everything itself
  }
}
