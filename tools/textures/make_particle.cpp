// make_particle OUT.png
// The light's sprite: a soft round glow, warm white in the middle fading to
// black at the rim, drawn additively so black adds nothing.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/common/png_output.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_particle OUT.png\n");
    return 2;
  }
  constexpr int kSize = 64;
  std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double dx = (x + 0.5) / kSize * 2.0 - 1.0, dy = (y + 0.5) / kSize * 2.0 - 1.0;
      double r2 = dx * dx + dy * dy;
      // A Gaussian core on a wider halo, brought to exactly zero at the rim.
      double glow = 0.75 * std::exp(-r2 * 14.0) + 0.35 * std::exp(-r2 * 3.5);
      double rim = std::max(0.0, 1.0 - r2);
      glow *= rim * rim;
      const double tint[3] = {1.0, 0.92, 0.78};
      for (int c = 0; c < 3; ++c) {
        double v = std::min(1.0, glow * tint[c]);
        rgb[(size_t(y) * kSize + x) * 3 + c] = uint8_t(std::lround(v * 255.0));
      }
    }
  }
  if (!writePng(argv[1], rgb, kSize, kSize, 3)) {
    std::fprintf(stderr, "make_particle: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
