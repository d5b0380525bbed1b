// The demo's images read and prepared on a thread of their own while the
// window and the device are made, which on a software driver is the longest
// wait of a start: each material's normal map (with its mip chain, the
// height in alpha) and colour map, the light sprite, the horizon lookup
// cube's faces and the noise volume's cache. Only the work on the CPU is
// done there; DemoResources::load adds what is ready to the device and
// loads anything missing itself, as it would without a prefetch, so that a
// file that cannot be read is said just as before.
#pragma once

#include <future>
#include <memory>

#include "demo/material_table.h"
#include "demo/resource_files.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"

struct PrefetchedMaterial {
  std::unique_ptr<ImageBuffer> normalMap;     // ready for addTexture as TEX_PLAIN
  int highestHeight = 0;                      // of the height map it was made from
  std::unique_ptr<ImageBuffer> marchHeights;  // as copyOfHeights makes them
  std::unique_ptr<ImageBuffer> colorMap;      // as loadTexture reads it
};

struct PrefetchedResources {
  bool rgbOrder = false;  // the backend order the images were read for
  PrefetchedMaterial materials[kMaterialCount];
  std::unique_ptr<ImageBuffer> particle;
  std::unique_ptr<ImageBuffer> lookupFaces[6];
  std::unique_ptr<VolumeBuffer> noise;  // the cache in the working folder, when there is a good one
};

// Starts the work for a backend of that channel order (the noise volume's
// cache only with readNoiseCache); the future's value holds whatever could
// be read, null members for the rest. No future (valid() false) where no
// thread can be started.
std::future<std::unique_ptr<PrefetchedResources>> prefetchResources(bool rgbOrder, bool readNoiseCache);

// The height map's highest height, as the lit pass's near field bound.
int highestHeight(const ImageBuffer& heights);
// Level 0 of a FORMAT_I8 height image alone, one byte a texel: what the near
// field's march reads, point sampled. Null for another format.
std::unique_ptr<ImageBuffer> copyOfHeights(const ImageBuffer& heights);
