// Averaging a square of a picture down to a smaller square: each output
// pixel is the mean of the source area it covers (partly covered source
// pixels count by the share they cover), so a small icon stays smooth where
// point sampling would alias the picture's fine detail.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, channels interleaved
};

// The square left, top, size x size of source, averaged down (or up) to
// outSize x outSize. The square must lie inside the picture.
Picture averageSquare(const Picture& source, int left, int top, int size, int outSize);
