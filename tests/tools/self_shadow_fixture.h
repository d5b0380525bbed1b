// The offscreen fixtures of the self-shadow tests: the demo's own frame at
// a small size, and a model of three quads, one per material, that each
// fill the frame so that pixel (x, y) sees a known height-map position.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/exact_self_shadow.h"
#include "demo/mesh.h"
#include "image/image_buffer.h"
#include "tools/offscreen/offscreen_demo.h"
#include "tools/offscreen_fixture.h"

namespace self_shadow_test {

namespace fs = std::filesystem;

constexpr int kWidth = 320, kHeight = 240;
constexpr float kStep = 1.0f / 60;

class SelfShadowViews : public OffscreenFixture {
 protected:
  SelfShadowViews() : OffscreenFixture("self-shadow-views") {}

  void open(int width = kWidth, int height = kHeight, float time = 0) { openDemo(width, height, false, time); }

  void frame(ImageBuffer& image, float time = 0) {
    offscreen->drawFrame(time, kStep);
    ASSERT_TRUE(offscreen->capture(image));
  }
};

// A model of three quads, one per material, kQuadSpacing apart along x, each
// facing the camera at z = kQuadDistance and filling a square window from a
// camera at (m * kQuadSpacing, 0, 0) looking along +z. Direct3D puts pixel
// (x, y) at texture coordinate (x, y) / size on a quad that fills the
// frame, so with the texture shifted pixel (x, y) sees the height map's
// position (x + 0.3, y + 0.45): never on a texel's edge, nor (with
// different shifts) on a diagonal through texel corners. The device moves
// the geometry down by half a pixel less one subpixel step (1/256, for the
// rasterizer's tie rule), so it samples each row 1/256 of a texel further
// on: at (x + kSampleX, y + kSampleY). A ray that passes a texel corner
// within a few hundredths of a texel crosses its texels in another order
// from a start that far off.
constexpr int kQuadPixels = 256;
constexpr float kQuadDistance = 100;
constexpr float kQuadSpacing = 1000;
constexpr double kShiftX = 0.3, kShiftY = 0.45;
constexpr double kSampleX = kShiftX, kSampleY = kShiftY + 1.0 / 256;
constexpr double kLightDistance = 1e6;

struct QuadVertex {
  float position[3], normal[3], uv[2], tangent[3], binormal[3];
};

inline bool writeQuadModel(const fs::path& path) {
  Mesh model;
  const float a = kQuadDistance * std::tan(0.75f);  // half the frame at the quad
  const float u0 = static_cast<float>(kShiftX / 256), v0 = static_cast<float>(kShiftY / 256);
  for (int m = 0; m < kMaterialCount; m++) {
    const float cx = m * kQuadSpacing;
    auto vertex = [&](float sx, float sy, float u, float v) {
      return QuadVertex{
          {cx + sx * a, sy * a, kQuadDistance}, {0, 0, -1}, {u0 + u, v0 + v}, {1, 0, 0}, {0, -1, 0}};
    };
    // Clockwise on the screen, as the culling keeps.
    const QuadVertex quad[6] = {vertex(-1, 1, 0, 0), vertex(1, 1, 1, 0),  vertex(1, -1, 1, 1),
                                vertex(-1, 1, 0, 0), vertex(1, -1, 1, 1), vertex(-1, -1, 0, 1)};
    MeshPart* part = model.createPart();
    part->vertexCount = 6;
    part->vertexSize = sizeof(QuadVertex);
    part->vertices = static_cast<unsigned char*>(std::malloc(sizeof quad));
    std::memcpy(part->vertices, quad, sizeof quad);
    part->attributes.add({SEMANTIC_POSITION, DATA_FLOATS, 3, offsetof(QuadVertex, position), 0});
    part->attributes.add({SEMANTIC_NORMAL, DATA_FLOATS, 3, offsetof(QuadVertex, normal), 0});
    part->attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 2, offsetof(QuadVertex, uv), 0});
    part->attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 3, offsetof(QuadVertex, tangent), 1});
    part->attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 3, offsetof(QuadVertex, binormal), 2});
    model.parts.add(part);
  }
  return model.save(path.c_str());
}

// The tangent-space direction of a light at this azimuth and elevation
// (radians), and the world position that gives it at the quad's middle.
inline Vector3 tangentDirection(double azimuth, double elevation) {
  return Vector3{static_cast<float>(std::cos(elevation) * std::cos(azimuth)),
                 static_cast<float>(std::cos(elevation) * std::sin(azimuth)),
                 static_cast<float>(std::sin(elevation))};
}

class QuadViews : public SelfShadowViews {
 protected:
  void SetUp() override {
    SelfShadowViews::SetUp();
    fs::remove(root / "Models");
    fs::create_directories(root / "Models/SimpleCastle");
    ASSERT_TRUE(writeQuadModel(root / "Models/SimpleCastle/Map.tmdl"));
    ASSERT_NO_FATAL_FAILURE(open(kQuadPixels, kQuadPixels));
  }

  // Material m's quad in view, lit from far away (or `distance` from the
  // quad's middle) along the tangent-space direction d.
  void aim(int m, const Vector3& d, double distance = kLightDistance) {
    demo().position = Vector3{m * kQuadSpacing, 0, 0};
    demo().angles = Vector3{0, 0, 0};
    const double L = distance;
    demo().setLightPosition(Vector3{static_cast<float>(m * kQuadSpacing + L * d.x), static_cast<float>(-L * d.y),
                                    static_cast<float>(kQuadDistance - L * d.z)});
  }

  // The tangent-space direction towards the light at pixel (x, y), as the
  // vertex shader's interpolation gives it.
  Vector3 lightAt(int m, int x, int y) const {
    const double a = kQuadDistance * std::tan(0.75);
    const Vector3& l = offscreen->demo().lightPosition();
    const double px = m * kQuadSpacing + (2.0 * x / kQuadPixels - 1) * a;
    const double py = (1 - 2.0 * y / kQuadPixels) * a;
    return Vector3{static_cast<float>(l.x - px), static_cast<float>(-(l.y - py)),
                   static_cast<float>(-(l.z - kQuadDistance))};
  }
};

struct HeightMap {
  ImageBuffer image;
  HeightField field() const {
    HeightField f;
    f.heights = image.getLevelPixels(0);
    f.width = image.width;
    f.height = image.height;
    return f;
  }
};

inline const char* const kHeightMaps[kMaterialCount] = {"brick01Bump.png", "laying_rock7Bump.png",
                                                        "StoneWall_1-4Bump.png"};

// A 256 x 256 map of zeros with one texel of height 255 at (column, row),
// as an image and as the CPU march's field over the same bytes.
struct SpikeMap {
  SpikeMap(int column, int row) : bytes(256 * 256, 0) {
    bytes[row * 256 + column] = 255;
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    image.setPixels(copy, 256, 256, FORMAT_I8, true, false);
    field.heights = bytes.data();
    field.width = field.height = 256;
  }
  std::vector<unsigned char> bytes;
  ImageBuffer image;
  HeightField field;
};

}  // namespace self_shadow_test
