/*
 * Loads, saves and evaluates a curve through float control points held in one malloc'd block.
 * Reading builds a complete new block before the old one is freed, which is what leaves the spline
 * unchanged on failure. evaluate picks four neighbouring points, held or wrapped at the ends, and
 * blends them component by component.
 */
#include "demo/path_spline.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/file_io.h"

#include "util/math3d.h"

namespace {

// Reads a whole path file into a new block; null when it is unusable.
float* readPathFile(std::FILE* file, std::uint32_t* valueCount, std::uint32_t* components) {
  unsigned char header[8];
  if (!readExact(file, header, 8)) return nullptr;
  std::int64_t left = remainingBytes(file);
  *valueCount = readLE32(header);
  *components = readLE32(header + 4);
  // The limits keep both counts within int32 and the byte count, valueCount * 4, as well.
  if (*components == 0 || *components > INT32_MAX || *valueCount > INT32_MAX / 4) return nullptr;
  // Comparing with the bytes left before allocating keeps a short file with a huge count from
  // requesting a huge block.
  if (left < 0 || std::int64_t(*valueCount) * 4 > left) return nullptr;

  // The 4 spare bytes keep the request above zero for an empty path, so null can only mean
  // failure.
  auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(*valueCount) * 4 + 4));
  if (bytes == nullptr) return nullptr;
  if (!readExact(file, bytes, std::size_t(*valueCount) * 4)) {
    std::free(bytes);
    return nullptr;
  }
  // Decode in place: the file is little-endian whatever the host is.
  auto* floats = reinterpret_cast<float*>(bytes);
  for (std::uint32_t v = 0; v < *valueCount; v++) {
    std::uint32_t bits = readLE32(bytes + 4 * v);
    std::memcpy(&floats[v], &bits, 4);
  }
  return floats;
}

}  // namespace

PathSpline::~PathSpline() { freeValues(); }

// components and clamped keep their values.
void PathSpline::freeValues() {
  std::free(values);
  values = nullptr;
  capacity = 0;
  valueCount = 0;
}

bool PathSpline::load(const char* path) {
  StdioFile file(path, "rb");
  return file && read(file.get());
}

bool PathSpline::read(std::FILE* file) {
  std::uint32_t count = 0;
  std::uint32_t perPoint = 0;
  float* read = readPathFile(file, &count, &perPoint);
  if (read == nullptr) return false;
  std::free(values);
  values = read;
  capacity = static_cast<std::int32_t>(count);
  valueCount = static_cast<std::int32_t>(count);
  components = static_cast<std::int32_t>(perPoint);
  return true;
}

bool PathSpline::save(const char* path) const {
  StdioFile file(path, "wb");
  if (!file) return false;
  unsigned char word[4];
  writeLE32(word, static_cast<std::uint32_t>(valueCount));
  bool ok = writeExact(file.get(), word, 4);
  writeLE32(word, static_cast<std::uint32_t>(components));
  ok = ok && writeExact(file.get(), word, 4);
  for (std::int32_t v = 0; ok && v < valueCount; v++) {
    std::uint32_t bits;
    std::memcpy(&bits, &values[v], 4);
    writeLE32(word, bits);
    ok = writeExact(file.get(), word, 4);
  }
  // close comes first so that it runs even after a failed write; its own failure counts too, since
  // buffered data may only reach the disk then.
  ok = file.close() && ok;
  if (!ok) std::remove(path);
  return ok;
}

void PathSpline::evaluate(float t, float* out, int firstComponent, int componentCount) const {
  assert(firstComponent >= 0 && componentCount >= 0);
  assert(components >= 1);
  // An incomplete last point is ignored: 10 values of 3 components make 3 points.
  int n = static_cast<int>(static_cast<std::uint32_t>(valueCount) / static_cast<std::uint32_t>(components));
  // Beyond +-2^30 the neighbour indices i - 1 ... i + 2 would overflow.
  if (n == 0 || !(std::fabs(t) < 1073741824.0f)) return;

  // floor rather than a cast keeps f in 0 ... 1 for negative t: -0.25 gives i = -1 and f = 0.75.
  int i = static_cast<int>(std::floor(t));
  float f = t - static_cast<float>(i);
  int a, b, c, d;
  // With 4 points and t = 3.5, clamping picks 2, 3, 3, 3 and wrapping picks 2, 3, 0, 1.
  if (clamped) {
    a = clampIndex(i - 1, n);
    b = clampIndex(i, n);
    c = clampIndex(i + 1, n);
    d = clampIndex(i + 2, n);
  } else {
    a = wrapIndex(i - 1, n);
    b = wrapIndex(i, n);
    c = wrapIndex(i + 1, n);
    d = wrapIndex(i + 2, n);
  }
  for (int k = 0; k < componentCount && firstComponent + k < components; k++) {
    int offset = firstComponent + k;
    out[k] = cubicInterpolate(values[a * components + offset], values[b * components + offset],
                              values[c * components + offset], values[d * components + offset], f);
  }
}

int clampIndex(int i, int n) {
  if (i < 0) return 0;
  if (i < n) return i;
  return n - 1;
}

int wrapIndex(int i, int n) {
  assert(n > 0);
  // The remainder takes the sign of i, so -1 % 4 is -1 and becomes 3.
  int r = i % n;
  return r < 0 ? r + n : r;
}
