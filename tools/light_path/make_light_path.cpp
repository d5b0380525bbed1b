// make_light_path OUT.pth
// Writes the light's path as a closed spline of three-component points.
#include <cstdio>
#include <cstdlib>

#include "demo/path_spline.h"
#include "tools/light_path/light_path.h"

// Exits with 2 for a wrong argument count and with 1 when memory runs out or the file cannot be
// written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_light_path OUT.pth\n");
    return 2;
  }
  std::vector<Vector3> points = lightPathPoints();
  PathSpline path;
  path.components = 3;
  // Counts floats, not points: 12 points make 36 values. The capacity is the same, as the array is
  // filled exactly.
  path.valueCount = path.capacity = int32_t(points.size() * 3);
  path.values = static_cast<float*>(std::malloc(sizeof(float) * size_t(path.valueCount)));
  if (!path.values) return 1;
  for (size_t i = 0; i < points.size(); ++i) {
    path.values[3 * i] = points[i].x;
    path.values[3 * i + 1] = points[i].y;
    path.values[3 * i + 2] = points[i].z;
  }
  if (!path.save(argv[1])) {
    std::fprintf(stderr, "make_light_path: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
