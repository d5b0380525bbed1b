#include "demo/path_spline.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "util/math3d.h"

namespace {

std::uint32_t decodeU32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

void encodeU32(unsigned char* b, std::uint32_t v) {
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}

std::int64_t fileSize(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(file);
  if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) return -1;
  return end;
}

// Reads the whole path file into a new block; null when it is unusable.
float* readPathFile(std::FILE* file, std::uint32_t* valueCount, std::uint32_t* components) {
  std::int64_t size = fileSize(file);
  unsigned char header[8];
  if (size < 8 || std::fread(header, 1, 8, file) != 8) return nullptr;
  *valueCount = decodeU32(header);
  *components = decodeU32(header + 4);
  if (*components == 0 || *components > INT32_MAX || *valueCount > INT32_MAX / 4) return nullptr;
  if (std::int64_t(*valueCount) * 4 > size - 8) return nullptr;

  auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(*valueCount) * 4 + 4));
  if (bytes == nullptr) return nullptr;
  if (std::fread(bytes, 4, *valueCount, file) != *valueCount) {
    std::free(bytes);
    return nullptr;
  }
  // Decode in place: the file is little-endian whatever the host is.
  auto* floats = reinterpret_cast<float*>(bytes);
  for (std::uint32_t v = 0; v < *valueCount; v++) {
    std::uint32_t bits = decodeU32(bytes + 4 * v);
    std::memcpy(&floats[v], &bits, 4);
  }
  return floats;
}

}  // namespace

PathSpline::~PathSpline() { freeValues(); }

void PathSpline::freeValues() {
  std::free(values);
  values = nullptr;
  capacity = 0;
  valueCount = 0;
}

bool PathSpline::load(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint32_t count = 0;
  std::uint32_t perPoint = 0;
  float* read = readPathFile(file, &count, &perPoint);
  std::fclose(file);
  if (read == nullptr) return false;

  std::free(values);
  values = read;
  capacity = static_cast<std::int32_t>(count);
  valueCount = static_cast<std::int32_t>(count);
  components = static_cast<std::int32_t>(perPoint);
  return true;
}

bool PathSpline::save(const char* path) const {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  unsigned char word[4];
  bool ok = true;
  encodeU32(word, static_cast<std::uint32_t>(valueCount));
  ok = ok && std::fwrite(word, 1, 4, file) == 4;
  encodeU32(word, static_cast<std::uint32_t>(components));
  ok = ok && std::fwrite(word, 1, 4, file) == 4;
  for (std::int32_t v = 0; ok && v < valueCount; v++) {
    std::uint32_t bits;
    std::memcpy(&bits, &values[v], 4);
    encodeU32(word, bits);
    ok = std::fwrite(word, 1, 4, file) == 4;
  }
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) std::remove(path);
  return ok;
}

void PathSpline::evaluate(float t, float* out, int firstComponent, int componentCount) const {
  assert(firstComponent >= 0 && componentCount >= 0);
  assert(components >= 1);
  int n = static_cast<int>(static_cast<std::uint32_t>(valueCount) /
                           static_cast<std::uint32_t>(components));
  // Beyond +-2^30 the neighbour indices i - 1 ... i + 2 would overflow.
  if (n == 0 || !(std::fabs(t) < 1073741824.0f)) return;

  int i = static_cast<int>(std::floor(t));
  float f = t - static_cast<float>(i);
  int a, b, c, d;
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
                              values[c * components + offset], values[d * components + offset],
                              f);
  }
}

int clampIndex(int i, int n) {
  if (i < 0) return 0;
  if (i < n) return i;
  return n - 1;
}

int wrapIndex(int i, int n) {
  assert(n > 0);
  int r = i % n;
  return r < 0 ? r + n : r;
}
