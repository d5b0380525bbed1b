/*
 * Resamples in two passes, one along each axis, which gives the same mean as summing the covered
 * area directly. Source and result are both squares, so spans works out a single list of weights
 * and averageSquare uses it for columns and rows alike. Values stay doubles between the passes and
 * are rounded once, at the end.
 */
#include "tools/icon/square_average.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// The source pixels output pixel i of n covers along one axis, from first,
// with the share of each: weights sum to 1.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Span> spans(int sourceSize, int n) {
  std::vector<Span> result(n);
  const double scale = double(sourceSize) / n;
  for (int i = 0; i < n; ++i) {
    const double from = i * scale, to = (i + 1) * scale;
    Span& span = result[i];
    span.first = int(std::floor(from));
    // Taking 1 off the ceiling leaves out a pixel that begins exactly where the span ends, and the
    // min guards against to rounding up past the source. For 5 pixels into 2 the scale is 2.5:
    // output 0 covers 0 to 2.5, so pixels 0, 1 and 2 with weights 0.4, 0.4 and 0.2.
    const int last = std::min(sourceSize - 1, int(std::ceil(to)) - 1);
    for (int s = span.first; s <= last; ++s) {
      const double covered = std::min(to, s + 1.0) - std::max(from, double(s));
      span.weights.push_back(covered / scale);
    }
  }
  return result;
}

}  // namespace

Picture averageSquare(const Picture& source, int left, int top, int size, int outSize) {
  assert(left >= 0 && top >= 0 && left + size <= source.width && top + size <= source.height);
  const int c = source.channels;
  const std::vector<Span> axis = spans(size, outSize);
  // Columns first, into doubles, then rows.
  std::vector<double> across(size_t(size) * outSize * c, 0.0);
  for (int y = 0; y < size; ++y) {
    // Starts at the square's left edge, because span.first counts from the square and not from the
    // picture.
    const uint8_t* row = &source.pixels[(size_t(top + y) * source.width + left) * c];
    for (int x = 0; x < outSize; ++x) {
      const Span& span = axis[x];
      for (size_t k = 0; k < span.weights.size(); ++k) {
        for (int ch = 0; ch < c; ++ch) {
          across[(size_t(y) * outSize + x) * c + ch] += span.weights[k] * row[(span.first + k) * c + ch];
        }
      }
    }
  }
  Picture out{outSize, outSize, c, std::vector<uint8_t>(size_t(outSize) * outSize * c)};
  for (int y = 0; y < outSize; ++y) {
    const Span& span = axis[y];
    for (int x = 0; x < outSize; ++x) {
      for (int ch = 0; ch < c; ++ch) {
        double sum = 0.0;
        for (size_t k = 0; k < span.weights.size(); ++k) {
          sum += span.weights[k] * across[((span.first + k) * outSize + x) * c + ch];
        }
        out.pixels[(size_t(y) * outSize + x) * c + ch] = uint8_t(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
  return out;
}
