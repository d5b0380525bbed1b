// The 2D DDS reader on arbitrary bytes, in every combination of colour
// order and mip chain, then a chain built in what the reader allocated.
#include "fuzz/memory_file.h"
#include "image/image.h"
#include "image/image_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file(data, size);
  if (!file.get()) return 0;
  for (int mode = 0; mode < 4; ++mode) {
    file.rewind();
    ImageBuffer image;
    bool wantMipmaps = mode & 1;
    if (readDDSImage(file.get(), image, mode & 2, wantMipmaps) && wantMipmaps)
      image.buildMipmaps();
  }
  return 0;
}
