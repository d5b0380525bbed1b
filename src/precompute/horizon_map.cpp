// The rays of a direction all take the same steps: their x positions depend
// only on the start column and their y positions only on the start row. So
// the wrapped sample columns and row offsets of every start are tabulated
// once per direction, exactly as a ray accumulates them, and the ray loop is
// left with look-ups and comparisons. A sample needs its division only when
// it can beat the slope so far, and a ray stops once even the highest height
// of the map could no longer beat it. Rows of start texels run on all cores;
// maps of one size share the tables.
// The result equals the step-by-step ray march byte for byte. Bytes and
// 16-bit words share the loop; only the unit of a height step differs.
#include "precompute/horizon_map.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "precompute/parallel_for.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"

namespace {

// Slightly below 1: a threshold S * t * kShrink computed in double stays
// below the exact S * t, so comparing a height difference against it never
// skips a sample whose slope could exceed S. (It stays below after the
// extra rounding of the 16-bit unit as well: the margin is 2^-50, each
// rounding 2^-53.)
constexpr double kShrink = 1.0 - 0x1p-50;

struct Direction {
  float dx, dy, length;
};

Direction directionOf(int d, int depth) {
  const float pi = 3.1415927f;
  double theta = (2.0 * d) * pi / depth;
  float c = static_cast<float>(std::cos(theta));
  float n = static_cast<float>(std::sin(theta));
  float m = std::fabs(n) >= std::fabs(c) ? std::fabs(n) : std::fabs(c);
  float r = 1.0f / m;
  Direction dir;
  dir.dx = c * r;
  dir.dy = n * r;
  dir.length = std::sqrt(dir.dx * dir.dx + dir.dy * dir.dy);
  return dir;
}

// Index of the sample at position v on an axis of `size` texels: what
// adding size while negative, then taking the remainder, gives.
int wrapSample(double v, int size) {
  // Truncating v + 0.5 toward zero, not rounding, is what the stored maps
  // were baked with; the caches keep those bytes.
  int i = static_cast<int>(v + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  if (i < 0) {
    // Long rays on small maps go round many times: no loop of additions.
    i %= size;
    return i < 0 ? i + size : i;
  }
  if (i >= size) i -= size;  // the usual case without a division
  return i < size ? i : i % size;
}

// The samples of one start coordinate: `start` advanced by `step` `steps`
// times, accumulated in double as the ray does.
void tabulateAxis(double start, float step, int size, int scale, int steps, int* out) {
  double v = start;
  for (int i = 0; i < steps; i++) {
    v += step;
    out[i] = wrapSample(v, size) * scale;
  }
}

struct DirectionTables {
  std::vector<int> columns;     // [start column][step]: sample column
  std::vector<int> rowOffsets;  // [start row][step]: sample row times the map width
  std::vector<double> distance;
  std::vector<double> threshold;  // distance * kShrink, in height units
  int firstStep = 0;              // the first step at least settings.nearest away
};

// 255 sin(atan(x)), truncated, for x = slope * heightScale, as
// 255 x / sqrt(1 + x^2) without the two transcendental calls. The two give
// the same byte for every positive finite float x (checked one by one over
// all 2^31 - 2^23 - 1 of them, including the x whose sine is exactly k / 255,
// such as 0.75 and 1.875); x is always a float product, and both are 0 for
// x <= 0.
unsigned char horizonByte(float slope, float heightScale) {
  if (slope == 0.0f) return 0;
  const double x = static_cast<double>(slope * heightScale);
  if (!(x < HUGE_VAL)) return 254;  // the sine's limit, 1, less one step
  int b = static_cast<int>(x / std::sqrt(1 + x * x) * 255);
  // The sine is below 1, but rounds to 1 for absurdly large x.
  return static_cast<unsigned char>(std::clamp(b, 0, 254));
}

// Every direction's tables for one size of map, grid, ray and height
// unit, built a direction at a time by whichever thread needs it first.
struct DirectionSet {
  explicit DirectionSet(int depth) : tables(depth), tabulated(depth) {}
  std::vector<DirectionTables> tables;
  std::vector<std::once_flag> tabulated;
};

struct DirectionKey {
  int w, h, width, height, depth, steps, unit;
  float nearest;
  bool operator==(const DirectionKey& o) const {
    return w == o.w && h == o.h && width == o.width && height == o.height && depth == o.depth &&
           steps == o.steps && unit == o.unit && nearest == o.nearest;
  }
};

// The tables depend on the sizes alone, not on the heights: maps of one
// size baked one after another (or side by side) share them. The few sizes
// used last are kept.
std::shared_ptr<DirectionSet> directionSetFor(const DirectionKey& key) {
  constexpr std::size_t kKept = 4;
  static std::mutex mutex;
  static std::vector<std::pair<DirectionKey, std::shared_ptr<DirectionSet>>> recent;
  std::lock_guard<std::mutex> lock(mutex);
  for (std::size_t i = 0; i < recent.size(); ++i) {
    if (!(recent[i].first == key)) continue;
    std::rotate(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(i),
                recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return recent.front().second;
  }
  auto set = std::make_shared<DirectionSet>(key.depth);
  recent.insert(recent.begin(), {key, set});
  if (recent.size() > kKept) recent.pop_back();
  return set;
}

void tabulateDirection(const DirectionKey& key, int d, DirectionTables& table) {
  const int w = key.w, h = key.h, width = key.width, height = key.height, steps = key.steps;
  const Direction dir = directionOf(d, key.depth);
  table.columns.resize(std::size_t(width) * steps);
  table.rowOffsets.resize(std::size_t(height) * steps);
  for (int k = 0; k < width; k++) {
    double x0 = static_cast<double>(std::int64_t(k) * w) / width;
    tabulateAxis(x0, dir.dx, w, 1, steps, &table.columns[std::size_t(k) * steps]);
  }
  for (int j = 0; j < height; j++) {
    double y0 = static_cast<double>(std::int64_t(j) * h) / height;
    tabulateAxis(y0, dir.dy, h, w, steps, &table.rowOffsets[std::size_t(j) * steps]);
  }
  table.distance.resize(steps);
  table.threshold.resize(steps);
  double t = 0;
  for (int i = 0; i < steps; i++) {
    t += dir.length;
    table.distance[i] = t;
    table.threshold[i] = t * kShrink * key.unit;
  }
  table.firstStep = static_cast<int>(
      std::lower_bound(table.distance.begin(), table.distance.end(), double(key.nearest)) -
      table.distance.begin());
}

// The heights of one map: a Sample is unit height units, one height step
// being unit of them (1 for bytes, 257 for words).
template <typename Sample, int unit>
void bake(const Sample* p, int w, int h, const HorizonMapSettings& settings, unsigned char* bytes) {
  const int width = settings.width, height = settings.height, depth = settings.depth;
  const int steps = settings.steps;
  const std::size_t sliceSize = std::size_t(width) * height;
  const int highest = *std::max_element(p, p + std::size_t(w) * h);

  // Consecutive tasks take different directions, so the threads build the
  // direction tables side by side; a row waits only for its own direction.
  const DirectionKey key{w, h, width, height, depth, steps, unit, settings.nearest};
  const std::shared_ptr<DirectionSet> set = directionSetFor(key);
  std::vector<DirectionTables>& tables = set->tables;
  auto tabulate = [&](int d) { tabulateDirection(key, d, tables[d]); };

  const int taskCount = depth * height;
  std::atomic<int> done{0};
  parallelFor(taskCount, settings.threadCount, [&](int task) {
    const int d = task % depth;
    const int j = task / depth;
    std::call_once(set->tabulated[d], tabulate, d);
    const DirectionTables& table = tables[d];
    const int* rowOffsets = &table.rowOffsets[std::size_t(j) * steps];
    const double* distance = table.distance.data();
    const double* threshold = table.threshold.data();
    const double y0 = static_cast<double>(std::int64_t(j) * h) / height;
    const std::size_t startRow = std::size_t(static_cast<int>(y0)) * w;
    unsigned char* outRow = bytes + d * sliceSize + std::size_t(j) * width;

    for (int k = 0; k < width; k++) {
      const double x0 = static_cast<double>(std::int64_t(k) * w) / width;
      const int h0 = p[startRow + static_cast<int>(x0)];
      const int* columns = &table.columns[std::size_t(k) * steps];
      const double reach = highest - h0;  // the largest rise any sample can have
      float slope = 0;
      for (int i = table.firstStep; i < steps; i++) {
        const double bar = slope * threshold[i];
        if (reach <= bar) break;  // this and every later sample is too low
        const int rise = p[rowOffsets[i] + columns[i]] - h0;
        if (rise > bar) {
          // In height steps first: exact for bytes, and for words that
          // are 257 times a byte.
          float s = static_cast<float>(rise / double(unit) / distance[i]);
          if (s > slope) slope = s;
        }
      }
      outRow[k] = horizonByte(slope, settings.heightScale);
    }
    if (settings.progress != nullptr) (*settings.progress)(++done, taskCount);
  });
}

}  // namespace

bool computeHorizonMap(VolumeBuffer& out, const ImageBuffer& heights, const HorizonMapSettings& settings) {
  assert(settings.width >= 1 && settings.height >= 1 && settings.depth >= 1 && settings.steps >= 1 &&
         settings.nearest >= 0);
  const unsigned char* p = heights.getLevelPixels(0);
  const int w = heights.getWidth(0);
  const int h = heights.getHeight(0);
  if (p == nullptr || (heights.format != FORMAT_I8 && heights.format != FORMAT_I16) || heights.width < 1 ||
      heights.height < 1) {
    return false;
  }

  const std::size_t size = std::size_t(settings.width) * settings.height * settings.depth;
  auto* bytes = static_cast<unsigned char*>(std::malloc(size));
  if (bytes == nullptr) std::abort();  // out of memory is fatal
  if (heights.format == FORMAT_I8) {
    bake<unsigned char, 1>(p, w, h, settings, bytes);
  } else {
    // The block comes from malloc, aligned for any word.
    bake<std::uint16_t, 257>(reinterpret_cast<const std::uint16_t*>(p), w, h, settings, bytes);
  }
  out.setPixels(bytes, settings.width, settings.height, settings.depth, FORMAT_I8, true, false);
  return true;
}

bool computeHorizonMap(VolumeBuffer& out, const ImageBuffer& heights, int width, int height, int depth,
                       float heightScale, int threadCount) {
  HorizonMapSettings settings;
  settings.width = width;
  settings.height = height;
  settings.depth = depth;
  settings.heightScale = heightScale;
  settings.threadCount = threadCount;
  return computeHorizonMap(out, heights, settings);
}
