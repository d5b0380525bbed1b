// The DDS reader of 2D images on arbitrary bytes.
#include "fuzz/image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzImageReader(data, size, readDDSImage);
}
