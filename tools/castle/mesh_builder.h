// Builds one mesh part of lit, bump-mapped faces: every vertex has a
// position, a normal, texture coordinates and a tangent frame (tangent =
// direction of growing u, binormal = direction of growing v). Planar faces
// take their texture coordinates from world coordinates in the face's plane
// divided by the material's tile size, so neighbouring faces of one plane
// continue each other's texture.
//
// Triangles are emitted clockwise as seen from the side the normal points
// to: that is the front side for a device that culls counter-clockwise
// triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "util/math3d.h"

class MeshPart;

struct LitVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Vector3 tangent;
  Vector3 binormal;
};
static_assert(sizeof(LitVertex) == 56, "five tightly packed attributes");

// Unit vectors of a face frame.
struct FaceFrame {
  Vector3 normal;
  Vector3 tangent;
  Vector3 binormal;
};

// The frame of a face with a vertical or horizontal unit normal: vertical
// faces run u along the face and v downwards, so the texture stands
// upright; horizontal faces run u along +x and v along +z.
FaceFrame frameFor(const Vector3& normal);

Vector3 cross(const Vector3& a, const Vector3& b);

class MeshBuilder {
 public:
  explicit MeshBuilder(float tileSize) : tileSize_(tileSize) {}

  // A planar quad p0 p1 p2 p3 (in order around its outline) with the frame
  // of its plane.
  void addQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
               const FaceFrame& frame);
  // A planar convex polygon, fanned from its first corner.
  void addPolygon(const std::vector<Vector3>& corners, const FaceFrame& frame);

  // Faces of an axis-aligned box; the mask picks them (kBox* bits).
  static constexpr unsigned kBoxNegX = 1, kBoxPosX = 2, kBoxNegY = 4, kBoxPosY = 8, kBoxNegZ = 16, kBoxPosZ = 32,
                            kBoxAll = 63, kBoxNoBottom = kBoxAll & ~kBoxNegY;
  void addBox(const Vector3& lo, const Vector3& hi, unsigned faces = kBoxNoBottom);
  // A box standing upright at centre (y ignored), its sides along the unit
  // horizontal axis `along` and its perpendicular, from y0 to y1; no bottom.
  void addTurnedBox(const Vector3& centre, const Vector3& along, float halfLength, float halfDepth, float y0,
                    float y1);

  // The smooth outside of an upright prism of `sides` sides around (cx, cz),
  // from y0 to y1; u runs around it by the perimeter. With inward, its
  // inside (the faces look towards the axis).
  void addCylinder(float cx, float cz, float radius, float y0, float y1, int sides, bool inward = false);

  // Writes the vertices and 16-bit indices into part as a triangle list
  // with the attribute layout of LitVertex.
  void writeTo(MeshPart& part) const;

  const std::vector<LitVertex>& vertices() const { return vertices_; }
  const std::vector<uint16_t>& indices() const { return indices_; }
  float tileSize() const { return tileSize_; }

 private:
  uint16_t addVertex(const Vector3& p, const FaceFrame& frame, float u, float v);
  // Adds the triangle a, b, c so that it faces `facing`.
  void addTriangle(uint16_t a, uint16_t b, uint16_t c, const Vector3& facing);

  float tileSize_;
  std::vector<LitVertex> vertices_;
  std::vector<uint16_t> indices_;
};
