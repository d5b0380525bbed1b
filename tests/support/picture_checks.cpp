/*
 * Measures rectangular regions of RGB8 images for tests. Region edges given as fractions are
 * turned into pixel positions once, then a double loop reads three bytes per pixel and reduces
 * them to a mean or a share. Nothing is kept between calls, and an empty region gives zero.
 */
#include "support/picture_checks.h"

#include <cstdlib>

namespace {

struct Box {
  int x0, y0, x1, y1;
};

// Edges are truncated and x1 and y1 are exclusive, so regions sharing a fraction neither overlap
// nor leave a gap: 0.25 of 10 columns is 2. Nothing is clamped, so fractions must stay within 0 to
// 1.
Box toBox(const ImageBuffer& image, double left, double top, double right, double bottom) {
  return {static_cast<int>(left * image.width), static_cast<int>(top * image.height),
          static_cast<int>(right * image.width), static_cast<int>(bottom * image.height)};
}

const unsigned char* pixel(const ImageBuffer& image, int x, int y) {
  return image.pixels + 3 * (y * image.width + x);
}

}  // namespace

RegionColor meanColor(const ImageBuffer& image, double left, double top, double right, double bottom) {
  Box box = toBox(image, left, top, right, bottom);
  double sum[3] = {0, 0, 0};
  long count = 0;
  for (int y = box.y0; y < box.y1; y++) {
    for (int x = box.x0; x < box.x1; x++) {
      const unsigned char* p = pixel(image, x, y);
      for (int c = 0; c < 3; c++) sum[c] += p[c];
      count++;
    }
  }
  if (count == 0) return {0, 0, 0};
  return {sum[0] / count, sum[1] / count, sum[2] / count};
}

double meanDifference(const ImageBuffer& a, const ImageBuffer& b, double left, double top, double right,
                      double bottom) {
  // Far above the largest real result, 255, so unequal sizes fail a closeness check.
  if (a.width != b.width || a.height != b.height) return 1e9;
  Box box = toBox(a, left, top, right, bottom);
  double sum = 0;
  long count = 0;
  for (int y = box.y0; y < box.y1; y++) {
    for (int x = box.x0; x < box.x1; x++) {
      const unsigned char* p = pixel(a, x, y);
      const unsigned char* q = pixel(b, x, y);
      for (int c = 0; c < 3; c++) sum += std::abs(p[c] - q[c]);
      // Counts channels: a single pixel off by 30 in red alone gives 10.
      count += 3;
    }
  }
  return count == 0 ? 0 : sum / count;
}

double brightFraction(const ImageBuffer& image, double left, double top, double right, double bottom,
                      int threshold) {
  Box box = toBox(image, left, top, right, bottom);
  long bright = 0, count = 0;
  for (int y = box.y0; y < box.y1; y++) {
    for (int x = box.x0; x < box.x1; x++) {
      const unsigned char* p = pixel(image, x, y);
      if (p[0] >= threshold && p[1] >= threshold && p[2] >= threshold) bright++;
      count++;
    }
  }
  return count == 0 ? 0 : static_cast<double>(bright) / count;
}
