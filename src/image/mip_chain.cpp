/*
 * Computes level extents, level counts and the bytes or pixels of a run of levels. Both sums come
 * from one walk over the levels, so they agree on where a run ends. They are 64-bit, so a caller
 * can compare them with kMaxBlockBytes before narrowing.
 */
#include "image/mip_chain.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

#include "image/pixel_format.h"

namespace {

// Walks the run as the sizes are defined: start from twice the first level,
// halve every axis above 1 and visit, stop once all axes are 1.
template <typename Visit>
void walkRun(int width, int height, int depth, int firstLevel, int levelCount, Visit visit) {
  assert(firstLevel >= 0 && levelCount >= 0);
  // Doubled because the loop halves before it visits: the first visit gets the first level itself,
  // and a 1x1x1 level is still visited once. 5x3x1 starts at 10x6x2 and visits 5x3x1, 2x1x1 and
  // 1x1x1.
  int64_t w = 2 * int64_t(mipExtent(width, firstLevel));
  int64_t h = 2 * int64_t(mipExtent(height, firstLevel));
  int64_t d = 2 * int64_t(mipExtent(depth, firstLevel));
  for (int i = 0; i < levelCount; ++i) {
    if (w == 1 && h == 1 && d == 1) break;
    if (w > 1) w >>= 1;
    if (h > 1) h >>= 1;
    if (d > 1) d >>= 1;
    visit(w, h, d);
  }
}

}  // namespace

int mipExtent(int size, int level) {
  assert(level >= 0);
  // Shifting a 32-bit int by 32 or more is undefined, hence the cut at 31, where a non-negative
  // size is already 0.
  int extent = (level >= 31 || size < 0) ? 0 : size >> level;
  return extent == 0 ? 1 : extent;
}

int fullMipLevelCount(int width, int height, int depth) {
  int largest = std::max({width, height, depth, 0});
  // 5 is 101 in binary, which gives 3 levels: 5, 2 and 1.
  return std::bit_width(unsigned(largest));
}

int64_t mipRunBytes(int width, int height, int depth, int firstLevel, int levelCount, int format) {
  int64_t sum = 0;
  walkRun(width, height, depth, firstLevel, levelCount,
          [&](int64_t w, int64_t h, int64_t d) { sum += levelBytes(w, h, d, format); });
  return sum;
}

int64_t readerBlockBytes(int width, int height, int format, bool wholeChain) {
  return mipRunBytes(width, height, 1, 0, wholeChain ? std::numeric_limits<int>::max() : 1, format);
}

int64_t mipRunPixels(int width, int height, int depth, int firstLevel, int levelCount) {
  int64_t sum = 0;
  walkRun(width, height, depth, firstLevel, levelCount,
          [&](int64_t w, int64_t h, int64_t d) { sum += w * h * d; });
  return sum;
}
