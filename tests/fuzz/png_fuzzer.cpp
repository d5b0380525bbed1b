// The PNG readers of 2D images on arbitrary bytes: the 8-bit one and the
// one that keeps 16-bit channels.
#include "fuzz/image_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzImageReader(data, size, readPNGImage);
  return fuzzImageReader(data, size, readPNGImageFullDepth);
}
