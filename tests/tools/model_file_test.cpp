// The castle model as the demo reads it: three parts in the vertex layout
// the lit shaders expect, consistent geometry, and a scene that the start
// camera sees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "demo/mesh.h"
#include "tools/run_tree.h"
#include "util/math3d.h"

namespace {

struct Vertex {
  Vector3 position, normal;
  float u, v;
  Vector3 tangent, binormal;
};
static_assert(sizeof(Vertex) == 56);

Vector3 crossProduct(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length3(const Vector3& a) { return std::sqrt(dot3(a, a)); }

class ModelFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mesh_ = new Mesh;
    loaded_ = mesh_->load(runTreeFile("Models/SimpleCastle/Map.tmdl").c_str());
  }
  static void TearDownTestSuite() { delete mesh_; }

  static Vertex vertex(const MeshPart& part, unsigned i) {
    Vertex v;
    std::memcpy(&v, part.vertices + size_t(i) * part.vertexSize, sizeof v);
    return v;
  }
  static unsigned index(const MeshPart& part, unsigned i) {
    uint16_t value;
    std::memcpy(&value, part.indices + size_t(i) * 2, 2);
    return value;
  }

  // The nearest part that a ray from origin along dir hits, if any.
  static std::optional<unsigned> firstHit(const Vector3& origin, const Vector3& dir) {
    float best = 1e30f;
    std::optional<unsigned> hit;
    for (unsigned p = 0; p < mesh_->parts.getCount(); ++p) {
      const MeshPart& part = *mesh_->parts[p];
      for (unsigned t = 0; t + 2 < part.indexCount; t += 3) {
        Vector3 a = vertex(part, index(part, t)).position, b = vertex(part, index(part, t + 1)).position,
                c = vertex(part, index(part, t + 2)).position;
        Vector3 e1 = b - a, e2 = c - a, q = crossProduct(dir, e2);
        float det = dot3(e1, q);
        if (std::fabs(det) < 1e-6f) continue;
        Vector3 s = origin - a;
        float u = dot3(s, q) / det;
        Vector3 r = crossProduct(s, e1);
        float v = dot3(dir, r) / det, d = dot3(e2, r) / det;
        if (u < 0 || v < 0 || u + v > 1 || d <= 0 || d >= best) continue;
        best = d;
        hit = p;
      }
    }
    return hit;
  }

  static Mesh* mesh_;
  static bool loaded_;
};
Mesh* ModelFile::mesh_ = nullptr;
bool ModelFile::loaded_ = false;

TEST_F(ModelFile, HasThreePartsInTheLitVertexLayout) {
  ASSERT_TRUE(loaded_);
  ASSERT_EQ(mesh_->parts.getCount(), 3u);
  const VertexAttribute expected[5] = {{SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0},
                                       {SEMANTIC_NORMAL, DATA_FLOATS, 3, 12, 0},
                                       {SEMANTIC_TEXCOORD, DATA_FLOATS, 2, 24, 0},
                                       {SEMANTIC_TEXCOORD, DATA_FLOATS, 3, 32, 1},
                                       {SEMANTIC_TEXCOORD, DATA_FLOATS, 3, 44, 2}};
  unsigned triangles = 0;
  for (unsigned p = 0; p < 3; ++p) {
    const MeshPart& part = *mesh_->parts[p];
    EXPECT_EQ(part.primitiveType, 0u);
    EXPECT_EQ(part.vertexSize, 56u);
    EXPECT_EQ(part.indexSize, 2u);
    ASSERT_GT(part.indexCount, 0u);
    EXPECT_EQ(part.indexCount % 3, 0u);
    ASSERT_EQ(part.attributes.getCount(), 5u);
    for (unsigned a = 0; a < 5; ++a) {
      EXPECT_EQ(std::memcmp(&part.attributes[a], &expected[a], sizeof(VertexAttribute)), 0)
          << "part " << p << " attribute " << a;
    }
    for (unsigned i = 0; i < part.indexCount; ++i) ASSERT_LT(index(part, i), part.vertexCount);
    triangles += part.indexCount / 3;
  }
  // The scene is drawn eight times a frame with per-triangle cost on the CPU.
  EXPECT_LT(triangles, 10000u);
}

TEST_F(ModelFile, TangentFramesAreOrthonormal) {
  ASSERT_TRUE(loaded_);
  for (unsigned p = 0; p < mesh_->parts.getCount(); ++p) {
    const MeshPart& part = *mesh_->parts[p];
    for (unsigned i = 0; i < part.vertexCount; ++i) {
      Vertex v = vertex(part, i);
      ASSERT_NEAR(length3(v.normal), 1.0f, 1e-4f) << "part " << p << " vertex " << i;
      ASSERT_NEAR(length3(v.tangent), 1.0f, 1e-4f) << "part " << p << " vertex " << i;
      ASSERT_NEAR(length3(v.binormal), 1.0f, 1e-4f) << "part " << p << " vertex " << i;
      ASSERT_NEAR(dot3(v.normal, v.tangent), 0.0f, 1e-4f) << "part " << p << " vertex " << i;
      ASSERT_NEAR(dot3(v.normal, v.binormal), 0.0f, 1e-4f) << "part " << p << " vertex " << i;
      ASSERT_NEAR(dot3(v.tangent, v.binormal), 0.0f, 1e-4f) << "part " << p << " vertex " << i;
    }
  }
}

// Every triangle faces the way its normals point (it is clockwise seen from
// there, the front side for counter-clockwise culling), and its texture
// coordinates grow along its tangent and binormal at one tile per tile size
// of world distance: the shaders' tangent space and the horizon maps'
// directions depend on both.
TEST_F(ModelFile, TrianglesFaceTheirNormalsAndTextureCoordinatesFollowTheFrame) {
  ASSERT_TRUE(loaded_);
  const float tileSize[3] = {512.0f, 512.0f, 256.0f};
  for (unsigned p = 0; p < 3; ++p) {
    const MeshPart& part = *mesh_->parts[p];
    for (unsigned t = 0; t + 2 < part.indexCount; t += 3) {
      Vertex v[3] = {vertex(part, index(part, t)), vertex(part, index(part, t + 1)),
                     vertex(part, index(part, t + 2))};
      Vector3 g = crossProduct(v[1].position - v[0].position, v[2].position - v[0].position);
      ASSERT_GT(length3(g), 1e-3f) << "degenerate triangle " << t / 3 << " of part " << p;
      Vector3 n = normalize(v[0].normal + v[1].normal + v[2].normal);
      ASSERT_GT(dot3(g, n) / length3(g), 0.9f) << "triangle " << t / 3 << " of part " << p;
      for (int k = 1; k < 3; ++k) {
        Vector3 edge = v[k].position - v[0].position;
        Vector3 tangent = normalize(v[0].tangent + v[k].tangent);
        Vector3 binormal = normalize(v[0].binormal + v[k].binormal);
        float slack = 0.02f * length3(edge) / tileSize[p] + 1e-4f;
        ASSERT_NEAR((v[k].u - v[0].u) * tileSize[p], dot3(edge, tangent), slack * tileSize[p])
            << "triangle " << t / 3 << " of part " << p;
        ASSERT_NEAR((v[k].v - v[0].v) * tileSize[p], dot3(edge, binormal), slack * tileSize[p])
            << "triangle " << t / 3 << " of part " << p;
      }
    }
  }
}

// No two front faces of a part cover the same patch of the same plane: such
// doubled faces flicker against each other and hide what lies behind.
TEST_F(ModelFile, NoTwoTrianglesOverlapInOnePlane) {
  ASSERT_TRUE(loaded_);
  struct Flat {
    Vector3 p[3], n;
    float d;
  };
  auto inside = [](const Flat& t, const Vector3& q) {
    for (int k = 0; k < 3; ++k) {
      Vector3 edge = t.p[(k + 1) % 3] - t.p[k];
      if (dot3(crossProduct(edge, q - t.p[k]), t.n) <= 1e-3f * length3(edge)) return false;
    }
    return true;
  };
  for (unsigned p = 0; p < mesh_->parts.getCount(); ++p) {
    const MeshPart& part = *mesh_->parts[p];
    std::vector<Flat> flats;
    for (unsigned t = 0; t + 2 < part.indexCount; t += 3) {
      Flat f;
      for (int k = 0; k < 3; ++k) f.p[k] = vertex(part, index(part, t + k)).position;
      f.n = normalize(crossProduct(f.p[1] - f.p[0], f.p[2] - f.p[0]));
      f.d = dot3(f.n, f.p[0]);
      flats.push_back(f);
    }
    for (size_t a = 0; a < flats.size(); ++a) {
      const Flat& A = flats[a];
      Vector3 centre = (A.p[0] + A.p[1] + A.p[2]) * (1.0f / 3.0f);
      Vector3 probes[4] = {centre, centre + (A.p[0] - centre) * 0.9f, centre + (A.p[1] - centre) * 0.9f,
                           centre + (A.p[2] - centre) * 0.9f};
      for (size_t b = 0; b < flats.size(); ++b) {
        const Flat& B = flats[b];
        if (a == b || dot3(A.n, B.n) < 0.9999f || std::fabs(A.d - B.d) > 0.01f) continue;
        for (const Vector3& q : probes)
          ASSERT_FALSE(inside(B, q)) << "part " << p << ": triangles " << a << " and " << b << " overlap";
      }
    }
  }
}

// From the start camera the keep stands in the middle of the view, brick and
// stone walls fill the view across at eye height, and the paved floor lies
// below.
TEST_F(ModelFile, TheStartCameraSeesTheKeepAndWallsAboveTheFloor) {
  ASSERT_TRUE(loaded_);
  const Vector3 eye{800, -310, -800};
  const float yaw = 0.5f;
  auto ray = [&](float turn, float elevation) {
    float a = yaw + turn;
    return Vector3{-std::sin(a) * std::cos(elevation), std::sin(elevation), std::cos(a) * std::cos(elevation)};
  };
  EXPECT_EQ(firstHit(eye, ray(0, 0)), std::optional<unsigned>(0));
  EXPECT_EQ(firstHit(eye, ray(0, 0.3f)), std::optional<unsigned>(0));
  for (float turn = -0.7f; turn <= 0.7f; turn += 0.1f) {
    std::optional<unsigned> hit = firstHit(eye, ray(turn, 0.05f));
    ASSERT_TRUE(hit.has_value()) << "nothing at turn " << turn;
    EXPECT_NE(*hit, 1u) << "floor at eye height, turn " << turn;
    EXPECT_EQ(firstHit(eye, ray(turn, -0.3f)), std::optional<unsigned>(1)) << "turn " << turn;
  }
}

}  // namespace
