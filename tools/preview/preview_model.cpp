// preview_model MODEL.tmdl OUT.png X Y Z YAW PITCH [WIDTH HEIGHT [TEXTURES]]
// Draws a model file from a camera with the demo's projection into a PNG,
// with a small software rasteriser and light from the normals. Without a
// texture folder each part gets its own colour and a checker over its
// texture coordinates (one square per quarter tile, the top-left quarter of
// each tile marked green), which shows the coordinates' scale and
// orientation; with the folder holding the three colour maps (brick01.dds,
// laying_rock7.dds, StoneWall_1-4.dds) the parts are drawn textured.
// For looking at the castle without a device.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <squish.h>

#include <string>

#include "demo/mesh.h"
#include "image/image_buffer.h"
#include "tools/common/png_output.h"
#include "util/math3d.h"

namespace {

struct ScreenVertex {
  float x, y, z, invW;
  float u, v;
  Vector3 normal;
};

// A decoded colour map, sampled nearest with wrap-around.
struct Texture {
  int size = 0;
  std::vector<uint8_t> rgba;
  bool load(const std::string& path) {
    ImageBuffer image;
    if (!image.loadDDS(path.c_str(), true, false) || image.format != FORMAT_DXT1 ||
        image.width != image.height || image.width <= 0)
      return false;
    size = image.width;
    rgba.assign(size_t(size) * size * 4, 0);
    squish::DecompressImage(rgba.data(), size, size, image.getLevelPixels(0), squish::kDxt1);
    return true;
  }
  const uint8_t* at(float u, float v) const {
    int x = int(std::floor((u - std::floor(u)) * size)) % size;
    int y = int(std::floor((v - std::floor(v)) * size)) % size;
    return &rgba[(size_t(y) * size + x) * 4];
  }
};

struct Raster {
  int width, height;
  std::vector<float> depth;
  std::vector<uint8_t> rgb;
};

const float kPartColours[3][3] = {{0.72f, 0.36f, 0.26f}, {0.62f, 0.58f, 0.50f}, {0.55f, 0.56f, 0.60f}};

float edge(const ScreenVertex& a, const ScreenVertex& b, float x, float y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

void drawTriangle(Raster& r, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, int part,
                  const Texture* texture) {
  float area = edge(a, b, c.x, c.y);
  // The device culls counter-clockwise triangles; on this raster, whose rows
  // run down, a clockwise triangle has a positive area.
  if (area <= 0) return;
  int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  int x1 = std::min(r.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
  int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  int y1 = std::min(r.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
  const Vector3 light = normalize(Vector3{0.4f, 0.8f, -0.45f});
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float wa = edge(b, c, px, py) / area, wb = edge(c, a, px, py) / area, wc = edge(a, b, px, py) / area;
      if (wa < 0 || wb < 0 || wc < 0) continue;
      float z = wa * a.z + wb * b.z + wc * c.z;
      size_t i = size_t(y) * r.width + x;
      if (z < -1 || z >= r.depth[i]) continue;
      r.depth[i] = z;
      float iw = wa * a.invW + wb * b.invW + wc * c.invW;
      float u = (wa * a.u * a.invW + wb * b.u * b.invW + wc * c.u * c.invW) / iw;
      float v = (wa * a.v * a.invW + wb * b.v * b.invW + wc * c.v * c.invW) / iw;
      Vector3 n = normalize(a.normal * wa + b.normal * wb + c.normal * wc);
      float lambert = 0.35f + 0.65f * std::max(0.0f, n.x * light.x + n.y * light.y + n.z * light.z);
      bool odd = (int(std::floor(u * 4)) + int(std::floor(v * 4))) & 1;
      float checker = odd ? 0.85f : 1.0f;
      // Mark the top-left quarter of every tile so the texture's orientation shows.
      float fu = u - std::floor(u), fv = v - std::floor(v);
      bool corner = fu < 0.25f && fv < 0.25f;
      const uint8_t* texel = texture ? texture->at(u, v) : nullptr;
      for (int ch = 0; ch < 3; ++ch) {
        float col = kPartColours[part % 3][ch] * lambert * checker;
        if (corner) col = ch == 1 ? 0.9f * lambert : col * 0.5f;
        if (texel) col = texel[ch] / 255.0f * lambert * 1.3f;
        r.rgb[i * 3 + ch] = uint8_t(std::lround(std::clamp(col, 0.0f, 1.0f) * 255.0f));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8 && argc != 10 && argc != 11) {
    std::fprintf(stderr, "usage: preview_model MODEL.tmdl OUT.png X Y Z YAW PITCH [WIDTH HEIGHT [TEXTURES]]\n");
    return 2;
  }
  Mesh mesh;
  if (!mesh.load(argv[1])) {
    std::fprintf(stderr, "preview_model: cannot read \"%s\"\n", argv[1]);
    return 1;
  }
  Vector3 position{float(std::atof(argv[3])), float(std::atof(argv[4])), float(std::atof(argv[5]))};
  float yaw = float(std::atof(argv[6])), pitch = float(std::atof(argv[7]));
  Raster r;
  r.width = argc >= 10 ? std::atoi(argv[8]) : 800;
  r.height = argc >= 10 ? std::atoi(argv[9]) : 600;
  Texture textures[3];
  bool textured = false;
  if (argc == 11) {
    const char* names[3] = {"brick01.dds", "laying_rock7.dds", "StoneWall_1-4.dds"};
    for (int i = 0; i < 3; ++i) {
      if (!textures[i].load(std::string(argv[10]) + "/" + names[i])) {
        std::fprintf(stderr, "preview_model: cannot read %s in \"%s\"\n", names[i], argv[10]);
        return 1;
      }
    }
    textured = true;
  }
  if (r.width <= 0 || r.height <= 0 || r.width > 8192 || r.height > 8192) return 2;
  r.depth.assign(size_t(r.width) * r.height, 1e30f);
  r.rgb.assign(size_t(r.width) * r.height * 3, 0);

  Matrix4 view = rotateZXY(-pitch, -yaw, 0);
  view.translate(-position);
  Matrix4 viewProj = perspectiveMatrix(1.5f, float(r.height) / float(r.width), 1, 10000) * view;

  for (unsigned p = 0; p < mesh.parts.getCount(); ++p) {
    const MeshPart& part = *mesh.parts[p];
    if (part.vertexSize < 56 || part.indexSize != 2) continue;
    auto vertex = [&](uint16_t index) {
      const float* f = reinterpret_cast<const float*>(part.vertices + size_t(index) * part.vertexSize);
      const Matrix4& m = viewProj;
      float cx = m(0, 0) * f[0] + m(0, 1) * f[1] + m(0, 2) * f[2] + m(0, 3);
      float cy = m(1, 0) * f[0] + m(1, 1) * f[1] + m(1, 2) * f[2] + m(1, 3);
      float cz = m(2, 0) * f[0] + m(2, 1) * f[1] + m(2, 2) * f[2] + m(2, 3);
      float cw = m(3, 0) * f[0] + m(3, 1) * f[1] + m(3, 2) * f[2] + m(3, 3);
      ScreenVertex s{};
      s.invW = cw > 1e-3f ? 1.0f / cw : -1.0f;
      s.x = (cx * s.invW * 0.5f + 0.5f) * r.width;
      s.y = (0.5f - cy * s.invW * 0.5f) * r.height;
      s.z = cz * s.invW;
      s.u = f[6];
      s.v = f[7];
      s.normal = {f[3], f[4], f[5]};
      return s;
    };
    const uint16_t* idx = reinterpret_cast<const uint16_t*>(part.indices);
    for (uint32_t t = 0; t + 2 < part.indexCount; t += 3) {
      ScreenVertex a = vertex(idx[t]), b = vertex(idx[t + 1]), c = vertex(idx[t + 2]);
      // No near-plane clipping: triangles reaching behind the eye are skipped.
      if (a.invW < 0 || b.invW < 0 || c.invW < 0) continue;
      drawTriangle(r, a, b, c, int(p), textured && p < 3 ? &textures[p] : nullptr);
    }
  }
  if (!writePng(argv[2], r.rgb, r.width, r.height, 3)) {
    std::fprintf(stderr, "preview_model: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  return 0;
}
