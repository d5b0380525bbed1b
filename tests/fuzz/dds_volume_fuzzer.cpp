// The DDS volume reader on arbitrary bytes, then a chain built on success.
#include "fuzz/memory_file.h"
#include "image/image.h"
#include "image/image_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile file(data, size);
  if (!file.get()) return 0;
  VolumeBuffer volume;
  if (readDDSVolume(file.get(), volume)) volume.buildMipmaps();
  return 0;
}
