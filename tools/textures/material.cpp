/*
 * Picks a pattern object by name and bakes a pattern into its two maps. One sample per colour
 * texel supplies both: colour becomes bytes at once, while height waits in a full-size buffer for
 * a second pass that halves it.
 */
#include "tools/textures/material.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "tools/textures/materials.h"

std::unique_ptr<Material> createMaterial(const std::string& name) {
  if (name == "brick01") return std::make_unique<BrickMaterial>();
  if (name == "laying_rock7") return std::make_unique<PavingMaterial>();
  if (name == "StoneWall_1-4") return std::make_unique<StoneWallMaterial>();
  return nullptr;
}

static uint8_t toByte(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return uint8_t(std::lround(v * 255.0));
}

MaterialMaps renderMaterial(const Material& material, int colourSize) {
  // An odd size would drop the last row and column from the height map: 5 gives 2, covering only
  // 4.
  assert(colourSize >= 2 && colourSize % 2 == 0);
  MaterialMaps maps;
  maps.colourSize = colourSize;
  maps.heightSize = colourSize / 2;
  maps.rgba.resize(size_t(colourSize) * colourSize * 4);
  // Kept as doubles so heights are rounded once, after averaging.
  std::vector<double> fineHeight(size_t(colourSize) * colourSize);
  for (int y = 0; y < colourSize; ++y) {
    for (int x = 0; x < colourSize; ++x) {
      // The half offset samples texel centres, so u and v stay inside (0, 1).
      MaterialSample s = material.sample((x + 0.5) / colourSize, (y + 0.5) / colourSize);
      size_t i = size_t(y) * colourSize + x;
      fineHeight[i] = s.height;
      maps.rgba[i * 4 + 0] = toByte(s.r);
      maps.rgba[i * 4 + 1] = toByte(s.g);
      maps.rgba[i * 4 + 2] = toByte(s.b);
      maps.rgba[i * 4 + 3] = 255;
    }
  }
  int hs = maps.heightSize;
  maps.height.resize(size_t(hs) * hs);
  for (int y = 0; y < hs; ++y) {
    for (int x = 0; x < hs; ++x) {
      // Height texel (1, 0) reads columns 2 and 3 of rows 0 and 1.
      const double* row0 = &fineHeight[size_t(2 * y) * colourSize + 2 * x];
      const double* row1 = row0 + colourSize;
      maps.height[size_t(y) * hs + x] = toByte((row0[0] + row0[1] + row1[0] + row1[1]) * 0.25);
    }
  }
  return maps;
}
