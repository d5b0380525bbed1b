// Runs a 2D image reader on a fuzz input in every combination of colour
// order and mip chain, and builds the chain in what the reader allocated,
// so a block too small for it shows.
#pragma once

#include "fuzz/memory_file.h"
#include "image/image.h"
#include "image/image_streams.h"

inline int fuzzImageReader(const uint8_t* data, size_t size, ImageStreamReader reader) {
  MemoryFile file(data, size);
  if (!file.get()) return 0;
  for (int mode = 0; mode < 4; ++mode) {
    file.rewind();
    ImageBuffer image;
    const bool wantMipmaps = mode & 1;
    if (reader(file.get(), image, mode & 2, wantMipmaps) && wantMipmaps) {
      if (image.mipLevelCount == 0) image.mipLevelCount = image.getFullMipLevelCount();
      image.buildMipmaps();
    }
  }
  return 0;
}
