// Measurements of RGB8 screenshots for the end-to-end tests.
#pragma once

#include "image/image.h"

struct RegionColor {
  double red, green, blue;
  double luminance() const { return 0.299 * red + 0.587 * green + 0.114 * blue; }
};

// Mean colour of the rows [top, bottom) and columns [left, right), given as
// fractions of the image size.
RegionColor meanColor(const ImageBuffer& image, double left, double top, double right, double bottom);
// Mean absolute difference per channel of two equally sized images over a
// region given as fractions.
double meanDifference(const ImageBuffer& a, const ImageBuffer& b, double left, double top, double right,
                      double bottom);
// Fraction of pixels in the region whose three channels are all at least
// threshold.
double brightFraction(const ImageBuffer& image, double left, double top, double right, double bottom,
                      int threshold);
