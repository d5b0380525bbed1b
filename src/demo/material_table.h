// The castle's materials, in the order of the mesh parts they cover: the
// files each is made from, the cache of its horizon map, the height scale of
// its bumps and the world size of one repeat of its textures.
#pragma once

#include <iterator>

struct Material {
  const char* colorMap;
  const char* heightMap;
  const char* horizonCache;
  float heightScale;   // a rise of one height step is this many texels
  float texWorldSize;  // world units per texture repeat, as the model's coordinates use
};

inline constexpr Material kMaterials[] = {
    {"../Textures/brick01.dds", "../Textures/brick01Bump.png", "hzMap0.dds", 0.12f, 512.0f},
    {"../Textures/laying_rock7.dds", "../Textures/laying_rock7Bump.png", "hzMap1.dds", 0.16f, 512.0f},
    {"../Textures/StoneWall_1-4.dds", "../Textures/StoneWall_1-4Bump.png", "hzMap2.dds", 0.16f, 256.0f},
};

inline constexpr int kMaterialCount = static_cast<int>(std::size(kMaterials));

// Material m's horizon-map height scale; 0 for a number outside the table.
inline constexpr float materialHeightScale(int m) {
  return m >= 0 && m < kMaterialCount ? kMaterials[m].heightScale : 0.0f;
}
