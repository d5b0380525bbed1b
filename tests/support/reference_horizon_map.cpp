/*
 * Both overloads feed one template that walks rays from every output texel over a height map that
 * repeats at its edges. Each of the D directions fills one W by H slice, and the steepest rise
 * along the ray becomes a byte through the sine of its elevation angle.
 */
#include "support/reference_horizon_map.h"

#include <cmath>

namespace {

// A rise of `rise` sample values in height steps.
double heightSteps(int rise, unsigned char) { return rise; }
// Full scale 65535 gives 255, matching the 8-bit range.
double heightSteps(int rise, std::uint16_t) { return rise / 257.0; }

template <typename Sample>
void march(unsigned char* out, const Sample* p, int w, int h, int W, int H, int D, float s, int steps,
           float nearest) {
  unsigned char* b = out;
  for (int d = 0; d < D; d++) {
    double theta = (2 * d) * double(3.1415927f) / D;
    float c = float(std::cos(theta));
    float n = float(std::sin(theta));
    float m = std::fabs(n) >= std::fabs(c) ? std::fabs(n) : std::fabs(c);
    // Scales the step to one whole sample along the dominant axis: at 45 degrees dx and dy are 1
    // and L is about 1.414.
    float r = 1 / m;
    float dx = c * r;
    float dy = n * r;
    float L = std::sqrt(dx * dx + dy * dy);

    for (int j = 0; j < H; j++) {
      for (int k = 0; k < W; k++) {
        double x0 = double(k * w) / W;
        double y0 = double(j * h) / H;
        int h0 = p[int(y0) * w + int(x0)];
        // Starting at zero makes a texel with nothing higher around it store 0.
        float S = 0;
        double t = 0, x = x0, y = y0;
        for (int step = 0; step < steps; step++) {
          x += dx;
          y += dy;
          t += L;
          if (t < nearest) continue;
          // Truncated toward zero, as the stored maps were baked.
          int xi = int(x + 0.5);  // NOLINT(bugprone-incorrect-roundings)
          int yi = int(y + 0.5);  // NOLINT(bugprone-incorrect-roundings)
          while (xi < 0) xi += w;
          while (yi < 0) yi += h;
          // The remainder keeps a negative sign, so the loops above must run first.
          xi %= w;
          yi %= h;
          int hs = p[yi * w + xi];
          double slope = heightSteps(hs - h0, Sample()) / t;
          if (slope > S) S = float(slope);
        }
        *b++ = static_cast<unsigned char>(int(std::sin(std::atan(double(S * s))) * 255));
      }
    }
  }
}

}  // namespace

void referenceHorizonMap(unsigned char* out, const unsigned char* p, int w, int h, int W, int H, int D, float s,
                         int steps, float nearest) {
  march(out, p, w, h, W, H, D, s, steps, nearest);
}

void referenceHorizonMap(unsigned char* out, const std::uint16_t* p, int w, int h, int W, int H, int D, float s,
                         int steps, float nearest) {
  march(out, p, w, h, W, H, D, s, steps, nearest);
}
