// The demo's resources and their loading: the programs and textures of the
// distance, depth-only, sky and light-sprite passes, the difference count
// and the distance cube's inset, and — into the lit pass — each material's
// maps and the horizon lookup cube. The horizon maps and the noise volume
// are computed once and kept as cache files (cache_folder.h says where);
// the first computation in a load shows the precompute notice first.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "demo/resource_prefetch.h"
#include "framework/render_handles.h"
#include "platform/win32/win32_types.h"

class ImageBuffer;
class LitPass;
class VolumeBuffer;
class RenderBackend;

// The cache file of material m's far-only horizon map for a near reach
// ("hzFar8_0.dds" for reach 8, material 0): never the name of a full
// map's cache, so neither is taken for the other.
std::string farHorizonCacheName(int m, int reach);

class DemoResources {
 public:
  // Starts reading and preparing the images on a thread of their own, for a
  // backend of that channel order; the next load takes what is ready.
  void startPrefetch(bool rgbOrder);
  // Whether the last load took images the prefetch had made ready.
  bool tookPrefetched() const { return tookPrefetched_; }

  // Loads every program and texture of the frame, the lit pass's into
  // litPass (the far-only horizon maps only with farHorizonMaps); the
  // notice is shown over `window`. False at the first that fails, with the
  // reason logged. The inset's program may be missing.
  bool load(RenderBackend* renderer, HWND window, LitPass& litPass, bool farHorizonMaps = false);

  // Loads each material's far-only horizon map that litPass lacks, from
  // its cache or computed from the material's height map and cached (the
  // notice shown first, over `window`). False at the first that fails,
  // with the reason logged.
  bool loadFarHorizonMaps(RenderBackend* renderer, HWND window, LitPass& litPass);
  // Removes them, as a new near reach makes them wrong.
  static void dropFarHorizonMaps(RenderBackend* renderer, LitPass& litPass);

  // Gives material m other heights: a FORMAT_I8 image becomes its normal
  // map and its horizon maps, full and far-only (computed, not cached).
  // False, changing nothing, for a material outside the table or an image
  // of another format.
  static bool replaceMaterialHeights(RenderBackend* renderer, LitPass& litPass, int m,
                                     const ImageBuffer& heights);

  ShaderHandle distanceShader = SHADER_NONE;
  ShaderHandle zOnlyShader = SHADER_NONE;
  ShaderHandle skyShader = SHADER_NONE;
  ShaderHandle differenceCountShader = SHADER_NONE;
  // The distance cube view's inset, loaded the first time it is drawn.
  ShaderHandle inset(RenderBackend* renderer);
  TextureHandle particleTexture = TEXTURE_NONE;
  TextureHandle noiseVolume = TEXTURE_NONE;
  TextureHandle distanceCube = TEXTURE_NONE;
  TextureHandle distanceDepth = TEXTURE_NONE;

 private:
  // Shows the precompute notice the first time it is needed in one load.
  void showPrecomputeNotice();
  // ready: what the prefetch made of the material, or null.
  bool loadMaterial(RenderBackend* renderer, LitPass& litPass, int m, PrefetchedMaterial* ready);
  bool loadFarHorizonMap(RenderBackend* renderer, LitPass& litPass, int m);
  // ready: the volume the prefetch read from the cache, or null.
  void loadNoiseVolume(RenderBackend* renderer, std::unique_ptr<VolumeBuffer> ready);
  // What the prefetch made ready, once; null without one, or when it was
  // made for another channel order than the renderer's.
  std::unique_ptr<PrefetchedResources> takePrefetched(const RenderBackend& renderer);

  HWND noticeOwner = nullptr;
  bool noticeShown = false;
  ShaderHandle insetShader = SHADER_NONE;
  bool insetTried = false;
  std::future<std::unique_ptr<PrefetchedResources>> prefetching;
  bool tookPrefetched_ = false;
};
