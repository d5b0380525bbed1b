// Path files of any content, read and then evaluated along the curve.
#include <cstdint>
#include <cstdio>

#include "demo/path_spline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  PathSpline spline;
  if (spline.read(file)) {
    float out[3] = {0, 0, 0};
    for (float t = -3.0f; t < 6.0f; t += 0.75f) spline.evaluate(t, out, 0, 3);
    spline.clamped = true;
    spline.evaluate(2.5f, out, 1, 2);
  }
  std::fclose(file);
  return 0;
}
