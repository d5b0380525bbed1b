/*
 * Gathers quads, polygons, boxes and cylinders into one list of lit vertices and one of 16-bit
 * indices, then copies both into a mesh part. Flat shapes end in addPolygon, which derives texture
 * coordinates from world positions, while cylinders work out their own; both use addVertex and
 * addTriangle. Flat faces share no vertices, so the edges between them stay hard. Callers may list
 * corners either way round, since addTriangle sets the winding.
 */
#include "tools/castle/mesh_builder.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "demo/mesh.h"

Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

FaceFrame frameFor(const Vector3& n) {
  // Normals are expected to be vertical or horizontal, so 0.5 tells the two apart. Floors and
  // ceilings get the same axes and differ only in the normal.
  if (std::fabs(n.y) > 0.5f) return {n, {1, 0, 0}, {0, 0, 1}};
  // Horizontal normal: u along the face (to the right as one faces it), v down.
  Vector3 down{0, -1, 0};
  // For a face looking along +z this is (0, -1, 0) x (0, 0, 1) = (-1, 0, 0), so u grows towards
  // -x.
  Vector3 t = cross(down, n);  // right of a viewer looking at the face
  return {n, t, down};
}

uint16_t MeshBuilder::addVertex(const Vector3& p, const FaceFrame& frame, float u, float v) {
  // The index returned must fit in 16 bits, so one builder holds at most 65536 vertices.
  assert(vertices_.size() < 65536);
  vertices_.push_back({p, frame.normal, {u, v}, frame.tangent, frame.binormal});
  return uint16_t(vertices_.size() - 1);
}

void MeshBuilder::addTriangle(uint16_t a, uint16_t b, uint16_t c, const Vector3& facing) {
  const Vector3& pa = vertices_[a].position;
  Vector3 n = cross(vertices_[b].position - pa, vertices_[c].position - pa);
  // The cross product of two edges shows which side the triangle faces; when that is away from
  // facing, swapping two corners turns it round.
  if (dot(n, facing) < 0) std::swap(b, c);
  indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::addPolygon(const std::vector<Vector3>& corners, const FaceFrame& frame) {
  assert(corners.size() >= 3);
  std::vector<uint16_t> ids;
  ids.reserve(corners.size());
  for (const Vector3& p : corners) {
    // With a tile size of 256, a wall corner at y = -400 gets v = 400 / 256 = 1.5625.
    ids.push_back(addVertex(p, frame, dot(p, frame.tangent) / tileSize_, dot(p, frame.binormal) / tileSize_));
  }
  // The fan makes n - 2 triangles of n corners and relies on the outline being convex.
  for (size_t i = 1; i + 1 < ids.size(); ++i) addTriangle(ids[0], ids[i], ids[i + 1], frame.normal);
}

void MeshBuilder::addQuad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                          const FaceFrame& frame) {
  addPolygon({p0, p1, p2, p3}, frame);
}

void MeshBuilder::addBox(const Vector3& lo, const Vector3& hi, unsigned faces) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  if (faces & kBoxNegX) addQuad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, frameFor({-1, 0, 0}));
  if (faces & kBoxPosX) addQuad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, frameFor({1, 0, 0}));
  if (faces & kBoxNegY) addQuad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, frameFor({0, -1, 0}));
  if (faces & kBoxPosY) addQuad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, frameFor({0, 1, 0}));
  if (faces & kBoxNegZ) addQuad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, frameFor({0, 0, -1}));
  if (faces & kBoxPosZ) addQuad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, frameFor({0, 0, 1}));
}

void MeshBuilder::addTurnedBox(const Vector3& c, const Vector3& along, float halfLength, float halfDepth,
                               float y0, float y1) {
  Vector3 across{-along.z, 0, along.x};
  Vector3 a = along * halfLength, b = across * halfDepth;
  Vector3 corner[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
  auto at = [&](int i, float y) { return Vector3{corner[i & 3].x, y, corner[i & 3].z}; };
  for (int i = 0; i < 4; ++i) {
    Vector3 edge = corner[(i + 1) & 3] - corner[i];
    Vector3 n = normalize(Vector3{edge.z, 0, -edge.x});
    // The normal must point away from the centre whichever way the corners turn.
    if (dot(n, corner[i] - c) < 0) n = -n;
    addQuad(at(i, y0), at(i + 1, y0), at(i + 1, y1), at(i, y1), frameFor(n));
  }
  addQuad(at(0, y1), at(1, y1), at(2, y1), at(3, y1), frameFor({0, 1, 0}));
}

void MeshBuilder::addCylinder(float cx, float cz, float radius, float y0, float y1, int sides, bool inward) {
  assert(sides >= 3);
  const double step = 2.0 * M_PI / sides;
  // The width of one flat side, by which u advances: radius 75 and 6 sides give 2 * 75 * sin(30
  // degrees) = 75.
  const float chord = float(2.0 * radius * std::sin(step * 0.5));
  std::vector<uint16_t> bottom, top;
  // The first column is repeated at the end, because u must reach the full perimeter there instead
  // of falling back to 0. Taking k % sides gives both columns exactly the same position, so the
  // seam has no crack.
  for (int k = 0; k <= sides; ++k) {
    double a = step * (k % sides);
    Vector3 radial{float(std::cos(a)), 0.0f, float(std::sin(a))};
    Vector3 t{-radial.z, 0.0f, radial.x};
    // Inward turns only the normal; the tangent stays, as u still grows with k.
    FaceFrame frame{inward ? -radial : radial, t, {0, -1, 0}};
    float u = k * chord / tileSize_;
    Vector3 p{cx + radius * radial.x, 0.0f, cz + radius * radial.z};
    bottom.push_back(addVertex({p.x, y0, p.z}, frame, u, -y0 / tileSize_));
    top.push_back(addVertex({p.x, y1, p.z}, frame, u, -y1 / tileSize_));
  }
  for (int k = 0; k < sides; ++k) {
    double mid = step * (k + 0.5);
    Vector3 out{float(std::cos(mid)), 0.0f, float(std::sin(mid))};
    if (inward) out = -out;
    addTriangle(bottom[k], bottom[k + 1], top[k + 1], out);
    addTriangle(bottom[k], top[k + 1], top[k], out);
  }
}

void MeshBuilder::writeTo(MeshPart& part) const {
  part.freeData();
  part.vertexCount = uint32_t(vertices_.size());
  part.indexCount = uint32_t(indices_.size());
  part.vertexSize = sizeof(LitVertex);
  part.indexSize = sizeof(uint16_t);
  part.primitiveType = 0;
  size_t vertexBytes = vertices_.size() * sizeof(LitVertex);
  size_t indexBytes = indices_.size() * sizeof(uint16_t);
  // An empty builder asks for 1 byte, since malloc(0) may return null and trip the assertion.
  part.vertices = static_cast<unsigned char*>(std::malloc(vertexBytes ? vertexBytes : 1));
  part.indices = static_cast<unsigned char*>(std::malloc(indexBytes ? indexBytes : 1));
  assert(part.vertices && part.indices);
  std::memcpy(part.vertices, vertices_.data(), vertexBytes);
  std::memcpy(part.indices, indices_.data(), indexBytes);
  // Clearing first keeps a reused part from collecting the attributes twice. The last number tells
  // the texture coordinate sets apart: 0 is uv, 1 the tangent, 2 the binormal.
  part.attributes.clear();
  part.attributes.add({SEMANTIC_POSITION, DATA_FLOATS, 3, offsetof(LitVertex, position), 0});
  part.attributes.add({SEMANTIC_NORMAL, DATA_FLOATS, 3, offsetof(LitVertex, normal), 0});
  part.attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 2, offsetof(LitVertex, uv), 0});
  part.attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 3, offsetof(LitVertex, tangent), 1});
  part.attributes.add({SEMANTIC_TEXCOORD, DATA_FLOATS, 3, offsetof(LitVertex, binormal), 2});
}
