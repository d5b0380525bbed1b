// The fixed-function pipeline as generated OpenGL programs: a vertex
// program per position kind and a pixel program per combination of texture
// stage operations, bound textures and alpha test.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9_types.h"

namespace d3d9gl {

constexpr int kFixedStages = 8;

// The uniform block of the generated programs (std140, binding 3).
constexpr int kFixedFunctionBinding = 3;
struct FixedFunctionBlock {
  float worldViewProjection[16];  // Direct3D's row-vector matrix, read as a GLSL column-major mat4
  float viewport[4];              // x, y, width, height of the viewport in pixels
  float textureFactor[4];
  float alphaReference[4];
  float stageConstant[kFixedStages][4];
};

enum TextureKind : std::uint8_t { kNoTexture = 0, kTexture2D = 1, kTextureCube = 2, kTexture3D = 3 };

struct StageKey {
  std::uint8_t colorOp = D3DTOP_DISABLE;
  std::uint8_t colorArg[3] = {};  // arguments 0, 1, 2
  std::uint8_t alphaOp = D3DTOP_DISABLE;
  std::uint8_t alphaArg[3] = {};
  std::uint8_t resultArg = D3DTA_CURRENT;
  std::uint8_t texture = kNoTexture;
  std::uint8_t texCoordIndex = 0;
};

struct FixedPixelKey {
  std::array<StageKey, kFixedStages> stages{};
  std::uint8_t stageCount = 0;  // stages before the first disabled one
  std::uint8_t alphaFunc = 0;   // D3DCMPFUNC, 0 when the alpha test is off
  std::uint8_t specular = 0;    // add the specular colour

  // A compact text form, used as the program cache key.
  std::string text() const;
};

std::string fixedVertexSource(bool pretransformed);
std::string fixedPixelSource(const FixedPixelKey& key);

}  // namespace d3d9gl
