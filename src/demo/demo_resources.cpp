/*
 * Loads what the demo draws with: render targets, shaders, material textures, the lookup cube and
 * the noise volume. load runs the whole sequence and takes over what startPrefetch prepared; what
 * the prefetch lacks is read or computed here. Horizon and noise volumes come from a cache file
 * that fits, else they are computed after a notice and saved. Images belong to this code until
 * release hands them to the renderer, so everything that needs a height image has to run before
 * the normal map is made from it.
 */
#include "demo/demo_resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "demo/cache_folder.h"
#include "demo/installed_data.h"
#include "demo/lit_pass.h"
#include "demo/material_table.h"
#include "demo/missing_data.h"
#include "demo/noise_volume.h"
#include "demo/resource_files.h"
#include "demo/resource_prefetch.h"
#include "demo/terminal_progress.h"
#include "framework/error_log.h"
#include "image/image.h"
#include "platform/win32/windows.h"
#include "precompute/horizon_map.h"
#include "precompute/lookup_cube.h"
#include "render/render_backend.h"
#include "render/render_messages.h"
#include "util/text_buffer.h"

namespace {

const char kInsetShader[] = "viewDistanceCube.shd";

// The notice says where the textures really go: the demo's directory, the
// user's cache folder, or nowhere.
std::string precomputeText() {
  std::string text =
      "I need to precompute some large volumetric textures now. This process may take a minute or two.\n"
      "The demo will run once this is done. ";
  const std::string& folder = cacheFolder();
  // The problem is tested before the folder, because the prefix is also empty when no home folder
  // is known and would then be taken for the demo's directory.
  if (!cacheFolderProblem().empty()) {
    return text + "The resulting textures cannot be stored (" + cacheFolderProblem() +
           "),\nso this is needed at every start.";
  }
  // A non-empty prefix ends in '/', which is cut off for the message: "a/b/" is shown as "a/b".
  std::string place = folder.empty() ? std::string("the demo's directory") : folder.substr(0, folder.size() - 1);
  return text + "The resulting textures will be stored in " + place + ",\nso this only needs to be done once.";
}

// Writes a computed volume to its cache file; a failure is said.
void saveCache(VolumeBuffer& volume, const char* name) {
  std::string path = cacheWritePath(name);
  // Cleared so that a failure without a system error is not reported with the reason of some
  // earlier call.
  errno = 0;
  if (!volume.saveDDS(path.c_str())) reportCacheNotWritten(path);
}

// Horizon maps: 64 x 64 texels, 16 directions.
constexpr int kHorizonSize = 64;
constexpr int kHorizonDirections = 16;
// Used for the cube's faces and for the depth target drawn with them, which keeps the two the same
// size.
constexpr int kDistanceCubeSize = 256;

// The far-only maps: the grid, directions and height scale of the full
// ones, without the samples that the near field's march covers.
HorizonMapSettings farHorizonSettings(int m, int nearReach) {
  HorizonMapSettings settings;
  settings.width = kHorizonSize;
  settings.height = kHorizonSize;
  settings.depth = kHorizonDirections;
  settings.heightScale = kMaterials[m].heightScale;
  // The reach changes the computed map, which is why farHorizonCacheName puts it into the file's
  // name.
  settings.nearest = static_cast<float>(nearReach);
  return settings;
}

// The near field's heights (copyOfHeights) on the device, point sampled.
TextureHandle addMarchHeights(RenderBackend* renderer, std::unique_ptr<ImageBuffer> heights) {
  // A null image, from a copy that failed, turns into TEXTURE_NONE, so callers have one result to
  // test.
  return heights ? renderer->addTexture(heights.release(), TEX_NEAREST) : TEXTURE_NONE;
}

// The working folder first (not an installed program's data folder); then
// where the caches are written, if elsewhere.
bool loadCache(VolumeBuffer& volume, const char* name, int width, int height, int depth) {
  if (!isInstalledRun() && loadCacheFile(volume, name, width, height, depth)) return true;
  std::string written = cacheWritePath(name);
  // When the prefix is empty the written path equals the name. Then the working folder was either
  // tried just above or, for an installed run without a home folder, is deliberately not read.
  return written != name && loadCacheFile(volume, written.c_str(), width, height, depth);
}

// Logs the text, the file's name and a closing quote as one line.
void logNamedFailure(const char* text, const char* path) {
  TextBuffer message(text);
  message.append(path);
  message.append("\"");
  logError(message.getData());
}

// The direction lookup cube's six faces, computed here unless the prefetch
// did, handed to the renderer.
TextureHandle createHorizonLookupCube(RenderBackend* renderer, PrefetchedResources* ready) {
  ImageBuffer* faces[6];
  // The first face stands for all six: when it is there, the others are taken from the prefetch as
  // well.
  if (ready != nullptr && ready->lookupFaces[0]) {
    for (int f = 0; f < 6; f++) faces[f] = ready->lookupFaces[f].release();
  } else {
    for (ImageBuffer*& face : faces) face = new ImageBuffer();
    computeHorizonLookupFaces(faces, kLookupCubeSize);
  }
  TextureHandle cube = renderer->addCubemap(faces);
  if (cube == TEXTURE_NONE) {
    // After a failed addCubemap the faces still belong to this function; after a successful one
    // they are the renderer's.
    for (ImageBuffer* face : faces) delete face;
  }
  return cube;
}

}  // namespace

// rgbOrder has to be the channel order the renderer will end up with. If it differs,
// takePrefetched throws the whole result away and load reads the files itself.
void DemoResources::startPrefetch(bool rgbOrder) {
  // An installed run's caches are in the user's cache folder, which the
  // load itself finds (and says, where it must).
  prefetching = prefetchResources(rgbOrder, !isInstalledRun());
}

std::unique_ptr<PrefetchedResources> DemoResources::takePrefetched(const RenderBackend& renderer) {
  if (!prefetching.valid()) return nullptr;
  // get waits for a prefetch still at work and leaves the future invalid, so a later load finds
  // nothing to take and does its own reading.
  std::unique_ptr<PrefetchedResources> ready = prefetching.get();
  // Images read for another channel order would show wrong colours.
  if (ready && ready->rgbOrder != renderer.rgbOrder) ready.reset();
  return ready;
}

// Material 2 with a reach of 8 gives "hzFar8_2.dds". A changed reach therefore looks for another
// file instead of using maps made for the old one.
std::string farHorizonCacheName(int m, int reach) {
  return "hzFar" + std::to_string(reach) + "_" + std::to_string(m) + ".dds";
}

void DemoResources::showPrecomputeNotice() {
  // load and loadFarHorizonMaps clear the flag at their start, so the user sees one notice for
  // each of these calls, however many textures are missing. The message box holds up the computing
  // until it is closed.
  if (noticeShown) return;
  MessageBoxA(noticeOwner, precomputeText().c_str(), "Precomputing", MB_OK | MB_ICONINFORMATION);
  noticeShown = true;
}

bool DemoResources::loadMaterial(RenderBackend* renderer, LitPass& litPass, int m, PrefetchedMaterial* ready) {
  const Material& material = kMaterials[m];
  LitMaterial& lit = litPass.materials[m];

  // The height image is ours until the renderer takes it as a normal map;
  // where the prefetch made the normal map, the heights are read only to
  // compute a missing horizon map.
  std::unique_ptr<ImageBuffer> normalMap, marchHeights;
  int highest = 0;
  // The march heights and the highest height are taken only along with the prefetched normal map,
  // as all three come from the same height image, which may not be read here at all.
  if (ready != nullptr && ready->normalMap) {
    normalMap = std::move(ready->normalMap);
    highest = ready->highestHeight;
    marchHeights = std::move(ready->marchHeights);
  }
  std::unique_ptr<ImageBuffer> height;
  // The callers below test height first, so the file is decoded at most once for a material.
  auto readHeights = [&] {
    height = std::make_unique<ImageBuffer>();
    if (height->load(material.heightMap, true, 0)) return true;
    // Without its height map a material has neither horizons nor bumps.
    logCouldNotLoad(material.heightMap);
    return false;
  };
  // From here on either normalMap or height is set. The end of the method counts on this when it
  // uses height without testing it.
  if (!normalMap && !readHeights()) return false;

  std::unique_ptr<VolumeBuffer> horizons(new VolumeBuffer());
  if (!loadCache(*horizons, material.horizonCache, kHorizonSize, kHorizonSize, kHorizonDirections)) {
    // A prefetched normal map does not help here: computing horizons needs the heights themselves.
    if (!height && !readHeights()) return false;
    showPrecomputeNotice();
    TerminalProgress progress(material.horizonCache);
    if (!computeHorizonMap(*horizons, *height, kHorizonSize, kHorizonSize, kHorizonDirections,
                           material.heightScale)) {
      logNamedFailure("Couldn't compute a horizon map from \"", material.heightMap);
      return false;
    }
    saveCache(*horizons, material.horizonCache);
  }
  lit.horizonMap = renderer->addVolumeTexture(horizons.release(), TEX_KEEP_MIPMAPS);
  if (lit.horizonMap == TEXTURE_NONE) return false;

  // Falls back to reading the file when the prefetch has no colour map for this material.
  lit.colorMap = ready != nullptr && ready->colorMap ? renderer->addTexture(ready->colorMap.release(), TEX_PLAIN)
                                                     : renderer->loadTexture(material.colorMap, 0);
  if (lit.colorMap == TEXTURE_NONE) return false;

  if (!marchHeights) {
    if (!height && !readHeights()) return false;
    // The march needs an image of its own, because height itself is later given away as the normal
    // map.
    marchHeights = copyOfHeights(*height);
  }
  lit.heightMap = addMarchHeights(renderer, std::move(marchHeights));
  if (lit.heightMap == TEXTURE_NONE) return false;

  if (normalMap) {
    lit.highestHeight = highest;
    lit.normalMap = renderer->addTexture(normalMap.release(), TEX_PLAIN);
  } else {
    // The highest value has to be found before the next line gives the image away.
    lit.highestHeight = highestHeight(*height);
    lit.normalMap = renderer->addTexture(height.release(), TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  }
  return lit.normalMap != TEXTURE_NONE;
}

bool DemoResources::loadFarHorizonMap(RenderBackend* renderer, LitPass& litPass, int m) {
  const Material& material = kMaterials[m];
  const std::string cache = farHorizonCacheName(m, litPass.farOnlyNearReach);
  std::unique_ptr<VolumeBuffer> horizons(new VolumeBuffer());
  if (!loadCache(*horizons, cache.c_str(), kHorizonSize, kHorizonSize, kHorizonDirections)) {
    // The height map is read only when no cache fits, and it is freed on return because just the
    // horizons go to the device.
    ImageBuffer height;
    if (!height.load(material.heightMap, true, 0)) {
      logCouldNotLoad(material.heightMap);
      return false;
    }
    showPrecomputeNotice();
    TerminalProgress progress(cache.c_str());
    if (!computeHorizonMap(*horizons, height, farHorizonSettings(m, litPass.farOnlyNearReach))) {
      logNamedFailure("Couldn't compute a horizon map from \"", material.heightMap);
      return false;
    }
    horizons->saveDDS(cacheWritePath(cache.c_str()).c_str());
  }
  litPass.materials[m].farHorizonMap = renderer->addVolumeTexture(horizons.release(), TEX_KEEP_MIPMAPS);
  return litPass.materials[m].farHorizonMap != TEXTURE_NONE;
}

void DemoResources::dropFarHorizonMaps(RenderBackend* renderer, LitPass& litPass) {
  for (LitMaterial& material : litPass.materials) {
    renderer->removeTexture(material.farHorizonMap);
    // loadFarHorizonMaps loads a map only where the handle is TEXTURE_NONE, so a handle left
    // standing would keep the removed texture in use.
    material.farHorizonMap = TEXTURE_NONE;
  }
}

bool DemoResources::loadFarHorizonMaps(RenderBackend* renderer, HWND window, LitPass& litPass) {
  noticeOwner = window;
  noticeShown = false;
  for (int m = 0; m < kMaterialCount; m++) {
    // Maps already loaded are kept. After a failure a later call goes on with those still missing.
    if (litPass.materials[m].farHorizonMap == TEXTURE_NONE && !loadFarHorizonMap(renderer, litPass, m))
      return false;
  }
  return true;
}

// Swaps all of a material's height textures or none. The new ones are computed and uploaded first,
// and the old ones are removed once every upload has succeeded, so on failure the material is
// drawn as before. The caller keeps its image, and the cache files are not touched, so the next
// load brings back the heights on disk.
bool DemoResources::replaceMaterialHeights(RenderBackend* renderer, LitPass& litPass, int m,
                                           const ImageBuffer& heights) {
  if (m < 0 || m >= kMaterialCount) return false;
  std::unique_ptr<ImageBuffer> copy = copyOfHeights(heights);
  if (copy == nullptr) return false;

  std::unique_ptr<VolumeBuffer> horizons(new VolumeBuffer());
  if (!computeHorizonMap(*horizons, *copy, kHorizonSize, kHorizonSize, kHorizonDirections,
                         kMaterials[m].heightScale))
    return false;
  std::unique_ptr<VolumeBuffer> farHorizons(new VolumeBuffer());
  // The far-only map is made too, even if its mode was not used yet, so that no map of the old
  // heights stays behind.
  if (!computeHorizonMap(*farHorizons, *copy, farHorizonSettings(m, litPass.farOnlyNearReach))) return false;
  TextureHandle horizonMap = renderer->addVolumeTexture(horizons.release(), TEX_KEEP_MIPMAPS);
  TextureHandle farHorizonMap = renderer->addVolumeTexture(farHorizons.release(), TEX_KEEP_MIPMAPS);
  // Both this and the march copy must be taken while copy is still ours; the normal map upload
  // below gives it away.
  const int highest = highestHeight(*copy);
  TextureHandle heightMap = addMarchHeights(renderer, copyOfHeights(*copy));
  // The normal map is tried only when the other three uploads worked, so the single test that
  // follows covers all four. If it is not tried, copy is freed on return.
  TextureHandle normalMap = horizonMap == TEXTURE_NONE || farHorizonMap == TEXTURE_NONE ||
                                    heightMap == TEXTURE_NONE
                                ? TEXTURE_NONE
                                : renderer->addTexture(copy.release(), TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  if (normalMap == TEXTURE_NONE) {
    renderer->removeTexture(horizonMap);
    renderer->removeTexture(farHorizonMap);
    renderer->removeTexture(heightMap);
    return false;
  }
  LitMaterial& lit = litPass.materials[m];
  renderer->removeTexture(lit.horizonMap);
  renderer->removeTexture(lit.farHorizonMap);
  renderer->removeTexture(lit.heightMap);
  renderer->removeTexture(lit.normalMap);
  lit.horizonMap = horizonMap;
  lit.farHorizonMap = farHorizonMap;
  lit.heightMap = heightMap;
  lit.normalMap = normalMap;
  lit.highestHeight = highest;
  return true;
}

void DemoResources::loadNoiseVolume(RenderBackend* renderer, std::unique_ptr<VolumeBuffer> ready) {
  VolumeBuffer* noise = ready ? ready.release() : new VolumeBuffer();
  // A volume without pixels is either new or a prefetched one that holds nothing; both are filled
  // from the cache or computed. A prefetched volume with pixels skips this.
  if (noise->getLevelPixels(0) == nullptr &&
      !loadCache(*noise, kNoiseCacheFile, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE)) {
    showPrecomputeNotice();
    {
      // The inner block ends the progress display before the cache file is written, so a message
      // from saveCache comes after it.
      TerminalProgress progress(kNoiseCacheFile);
      computeNoiseVolume(*noise);
    }
    saveCache(*noise, kNoiseCacheFile);
  }
  // Stored without a test, as the lookup cube is: the sky is not essential.
  noiseVolume = renderer->addVolumeTexture(noise, TEX_KEEP_MIPMAPS);
}

// Returns false at the first essential part that fails: a shader, a material or the particle
// texture. farHorizonMaps asks for the far-only maps straight away instead of when their mode is
// first chosen.
bool DemoResources::load(RenderBackend* renderer, HWND window, LitPass& litPass, bool farHorizonMaps) {
  noticeOwner = window;
  noticeShown = false;

  constexpr bool kMipmapped = false;
  constexpr bool kFollowsWindowSize = false;
  distanceCube = renderer->addCubeRenderTarget(kDistanceCubeSize, FORMAT_RGBA8, kMipmapped);
  distanceDepth = renderer->addRenderTarget(kDistanceCubeSize, kDistanceCubeSize, FORMAT_D16,
                                            kFollowsWindowSize);

  if (!litPass.loadShaders(renderer)) return false;
  const struct {
    const char* path;
    ShaderHandle* handle;
  } shaders[] = {
      {"distance.shd", &distanceShader},
      {"zOnly.shd", &zOnlyShader},
      {"sky.shd", &skyShader},
      {"differenceCount.shd", &differenceCountShader},
  };
  for (const auto& shader : shaders) {
    *shader.handle = renderer->loadShader(shader.path);
    if (*shader.handle == SHADER_NONE) return false;
  }
  // Loaded when the distance cube view first draws it.
  insetShader = SHADER_NONE;
  insetTried = false;

  // Taken after the shaders, so the prefetch can go on working while they load; the wait, if any,
  // falls here.
  std::unique_ptr<PrefetchedResources> ready = takePrefetched(*renderer);
  // False both when no prefetch was started and when its result was refused for its channel order.
  tookPrefetched_ = ready != nullptr;
  for (int m = 0; m < kMaterialCount; m++) {
    // The far-only maps are loaded again once their mode is used.
    litPass.materials[m].farHorizonMap = TEXTURE_NONE;
    if (!loadMaterial(renderer, litPass, m, ready ? &ready->materials[m] : nullptr)) return false;
    if (farHorizonMaps && !loadFarHorizonMap(renderer, litPass, m)) return false;
  }

  particleTexture = ready && ready->particle ? renderer->addTexture(ready->particle.release(), TEX_PLAIN)
                                             : renderer->loadTexture(kParticleTextureFile, 0);
  if (particleTexture == TEXTURE_NONE) return false;

  litPass.lookupCube = createHorizonLookupCube(renderer, ready.get());

  initNoise();
  // Passes a null pointer when there was no prefetch, and loadNoiseVolume then starts from an
  // empty volume.
  loadNoiseVolume(renderer, ready ? std::move(ready->noise) : nullptr);
  return true;
}

ShaderHandle DemoResources::inset(RenderBackend* renderer) {
  // SHADER_NONE means both not yet loaded and failed, so a separate flag keeps a missing file from
  // being looked for at every call. load clears the flag, which gives the shader another try after
  // a reload.
  if (!insetTried) {
    insetTried = true;
    insetShader = renderer->loadShader(kInsetShader);
    // Optional: without it the distance cube view draws no inset.
    if (insetShader == SHADER_NONE) reportMissingDataOnce(kInsetShader, "the view distance_cube draws no inset");
  }
  return insetShader;
}
