/*
 * Turns each texel of a cube face into a direction, then stores its angle around z in byte 1 and
 * the sine of its elevation in byte 2, with byte 0 zero.
 */
#include "support/reference_lookup_cube.h"

#include <cmath>

#include "util/math3d.h"

void referenceLookupFace(unsigned char* out, int f, int a) {
  float h = (a - 1) * 0.5f;
  for (int i = 0; i < a; i++) {
    for (int j = 0; j < a; j++) {
      float u = h - j, v = h - i;
      Vector3 d;
      switch (f) {
        case 0:
          d = {h, v, u};
          break;
        case 1:
          d = {-h, v, -u};
          break;
        case 2:
          d = {-u, h, -v};
          break;
        case 3:
          d = {-u, -h, v};
          break;
        case 4:
          d = {-u, v, h};
          break;
        default:
          d = {u, v, -h};
          break;
      }
      unsigned char* t = out + (i * a + j) * 3;
      t[0] = 0;
      // The float constant lies just above pi, so -x gives 254, not 255.
      t[1] = static_cast<unsigned char>(int(std::fabs(std::atan2(double(d.y), double(d.x))) / 3.1415927f * 255));
      float s = 0;
      if (d.z > 0) {
        // Straight up has no xy part to normalize.
        if (d.x == 0 && d.y == 0) {
          s = 1;
        } else {
          float c = dot(normalize(d), normalize(Vector3{d.x, d.y, 0}));
          // Rounding can push c * c past 1; fabs keeps the root real.
          s = std::sqrt(std::fabs(1 - c * c));
        }
      }
      t[2] = static_cast<unsigned char>(int(s * 255));
    }
  }
}
