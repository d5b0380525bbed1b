#include "tools/castle/castle.h"

#include <cmath>

#include "tools/castle/wall_face.h"

namespace castle {
namespace {

// Curtain wall: faces at +-kWallInner and +-kWallOuter, walkway at kWalkY.
constexpr float kWallInner = 1100.0f, kWallOuter = 1180.0f;
constexpr float kWalkY = kFloorY + 340.0f;
constexpr float kParapetDepth = 24.0f, kParapetHeight = 35.0f;
constexpr float kMerlonHeight = 45.0f, kMerlonWidth = 44.0f, kMerlonPitch = 80.0f;

// Corner towers.
constexpr float kTowerCentre = 1140.0f, kTowerRadius = 164.0f;
constexpr float kTowerTop = kFloorY + 560.0f;
constexpr int kTowerSides = 16;

// Keep: an upright block with a round stair turret at its south-west corner.
constexpr float kKeepX0 = -110.0f, kKeepX1 = 410.0f, kKeepZ0 = 130.0f, kKeepZ1 = 570.0f;
constexpr float kKeepTop = kFloorY + 640.0f;
constexpr float kTurretRadius = 80.0f, kTurretTop = kFloorY + 800.0f;

const Vector3 kDown{0, -1, 0};

// Merlons round the top of a round tower, standing on its rim.
void addRoundBattlements(MeshBuilder& b, float cx, float cz, float radius, float y, int count) {
  for (int k = 0; k < count; ++k) {
    double a = 2.0 * M_PI * (k + 0.5) / count;
    Vector3 out{float(std::cos(a)), 0, float(std::sin(a))};
    Vector3 along{-out.z, 0, out.x};
    float halfLength = float(M_PI * radius / count * 0.55);
    Vector3 centre{cx + out.x * (radius - 12.0f), 0, cz + out.z * (radius - 12.0f)};
    b.addTurnedBox(centre, along, halfLength, 12.0f, y, y + kMerlonHeight);
  }
}

void addRoundTower(MeshBuilder& b, float cx, float cz, float radius, float top, int sides, int merlons) {
  b.addCylinder(cx, cz, radius, kFloorY, top, sides);
  std::vector<Vector3> cap;
  for (int k = sides - 1; k >= 0; --k) {
    double a = 2.0 * M_PI * k / sides;
    cap.push_back({cx + radius * float(std::cos(a)), top, cz + radius * float(std::sin(a))});
  }
  b.addPolygon(cap, frameFor({0, 1, 0}));
  addRoundBattlements(b, cx, cz, radius, top, merlons);
}

// A row of merlons along a straight edge from a to b (world, y ignored).
void addMerlonRow(MeshBuilder& b, const Vector3& from, const Vector3& to, float y, float depth) {
  Vector3 d = to - from;
  float length = std::sqrt(d.x * d.x + d.z * d.z);
  Vector3 along = d * (1.0f / length);
  int count = int(length / kMerlonPitch);
  float start = (length - (count - 1) * kMerlonPitch) * 0.5f;
  for (int k = 0; k < count; ++k) {
    Vector3 c = from + along * (start + k * kMerlonPitch);
    b.addTurnedBox(c, along, kMerlonWidth * 0.5f, depth * 0.5f, y, y + kMerlonHeight);
  }
}

// One side of the curtain wall. outward is the unit normal of its outer
// face; openings are given along the inner face from its left end.
void addCurtainSide(MeshBuilder& b, const Vector3& outward, const std::vector<WallOpening>& gates) {
  const Vector3 inward = -outward;
  const Vector3 right = cross(kDown, inward);  // along the inner face, left to right
  const float half = kTowerCentre;             // the wall runs between tower centres
  auto at = [&](float a, float depth) { return right * a + outward * depth; };

  addWallFace(b, at(-half, kWallInner), right, inward, 2 * half, kFloorY, kWalkY, gates);
  // The outer face runs the other way; mirror the gates onto it. The inner
  // face's reveals already span the wall's thickness.
  std::vector<WallOpening> outer;
  for (WallOpening g : gates) {
    float left = 2 * half - g.right, rightEdge = 2 * half - g.left;
    g.left = left;
    g.right = rightEdge;
    g.depth = 0;
    outer.push_back(g);
  }
  addWallFace(b, at(half, kWallOuter), -right, outward, 2 * half, kFloorY, kWalkY + kParapetHeight, outer);
  // Walkway.
  Vector3 w0 = at(-half, kWallInner), w1 = at(half, kWallInner), w2 = at(half, kWallOuter - kParapetDepth),
          w3 = at(-half, kWallOuter - kParapetDepth);
  b.addQuad({w0.x, kWalkY, w0.z}, {w1.x, kWalkY, w1.z}, {w2.x, kWalkY, w2.z}, {w3.x, kWalkY, w3.z},
            frameFor({0, 1, 0}));
  // Parapet: its inner face and top; its outer face is the wall's.
  const float pa = half - 150.0f;
  Vector3 p0 = at(-pa, kWallOuter - kParapetDepth), p1 = at(pa, kWallOuter - kParapetDepth);
  Vector3 p2 = at(pa, kWallOuter), p3 = at(-pa, kWallOuter);
  float py = kWalkY + kParapetHeight;
  b.addQuad({p0.x, kWalkY, p0.z}, {p1.x, kWalkY, p1.z}, {p1.x, py, p1.z}, {p0.x, py, p0.z}, frameFor(inward));
  b.addQuad({p0.x, py, p0.z}, {p1.x, py, p1.z}, {p2.x, py, p2.z}, {p3.x, py, p3.z}, frameFor({0, 1, 0}));
  Vector3 m0 = at(-pa + 30.0f, kWallOuter - kParapetDepth * 0.5f);
  Vector3 m1 = at(pa - 30.0f, kWallOuter - kParapetDepth * 0.5f);
  addMerlonRow(b, m0, m1, py, kParapetDepth);
}

void addCurtainWall(MeshBuilder& b) {
  const float gateTop = kFloorY + 220.0f, doorTop = kFloorY + 180.0f;
  const float t = kWallOuter - kWallInner;
  // North: the great gate, left of the keep as seen from the courtyard.
  addCurtainSide(b, {0, 0, 1}, {{1140 - 580, 1140 - 420, kFloorY, gateTop, t, false}});
  // East: plain, the stairs climb along it.
  addCurtainSide(b, {1, 0, 0}, {});
  // South: the main gate.
  addCurtainSide(b, {0, 0, -1}, {{1140 - 90, 1140 + 90, kFloorY, gateTop, t, false}});
  // West: a postern door.
  addCurtainSide(b, {-1, 0, 0}, {{1140 - 60, 1140 + 60, kFloorY, doorTop, t, false}});
}

// Stairs up to the east walkway against the inner face of the east wall,
// climbing northwards.
void addStairs(MeshBuilder& b) {
  const int steps = 12;
  const float rise = (kWalkY - kFloorY) / steps, tread = 40.0f;
  const float x0 = kWallInner - 90.0f, x1 = kWallInner, z0 = 200.0f;
  for (int i = 0; i < steps; ++i) {
    float za = z0 + tread * i, zb = za + tread;
    unsigned faces = MeshBuilder::kBoxNegX | MeshBuilder::kBoxPosY | MeshBuilder::kBoxNegZ;
    if (i == steps - 1) faces |= MeshBuilder::kBoxPosZ;
    b.addBox({x0, kFloorY, za}, {x1, kFloorY + rise * (i + 1), zb}, faces);
  }
}

// A vertical face of the keep from corner (x0, z0) to (x1, z1) with outward
// normal n, its openings measured from the first corner.
void addKeepFace(MeshBuilder& b, float x0, float z0, float x1, float z1, const Vector3& n,
                 const std::vector<WallOpening>& openings) {
  Vector3 d{x1 - x0, 0, z1 - z0};
  float length = std::sqrt(d.x * d.x + d.z * d.z);
  addWallFace(b, {x0, 0, z0}, d * (1.0f / length), n, length, kFloorY, kKeepTop, openings);
}

void addKeep(MeshBuilder& b) {
  const float f = kFloorY;
  auto slit = [&](float s, float y) { return WallOpening{s - 10, s + 10, f + y, f + y + 80, 20, true}; };
  auto window = [&](float s, float y) { return WallOpening{s - 22, s + 22, f + y, f + y + 70, 26, true}; };
  // South face, towards the courtyard's gate: the door and slits.
  addKeepFace(b, kKeepX0, kKeepZ0, kKeepX1, kKeepZ0, {0, 0, -1},
              {{215, 305, f, f + 200, 36, true}, slit(130, 270), slit(400, 270), window(260, 430)});
  addKeepFace(b, kKeepX1, kKeepZ0, kKeepX1, kKeepZ1, {1, 0, 0},
              {slit(110, 280), slit(330, 280), window(220, 440)});
  addKeepFace(b, kKeepX1, kKeepZ1, kKeepX0, kKeepZ1, {0, 0, 1}, {slit(150, 280), slit(370, 280)});
  addKeepFace(b, kKeepX0, kKeepZ1, kKeepX0, kKeepZ0, {-1, 0, 0}, {slit(120, 280), window(300, 440)});
  b.addQuad({kKeepX0, kKeepTop, kKeepZ0}, {kKeepX1, kKeepTop, kKeepZ0}, {kKeepX1, kKeepTop, kKeepZ1},
            {kKeepX0, kKeepTop, kKeepZ1}, frameFor({0, 1, 0}));
  const float in = 10.0f;
  addMerlonRow(b, {kKeepX0 + 90, 0, kKeepZ0 + in}, {kKeepX1 - 10, 0, kKeepZ0 + in}, kKeepTop, 20);
  addMerlonRow(b, {kKeepX1 - in, 0, kKeepZ0 + 10}, {kKeepX1 - in, 0, kKeepZ1 - 10}, kKeepTop, 20);
  addMerlonRow(b, {kKeepX1 - 10, 0, kKeepZ1 - in}, {kKeepX0 + 10, 0, kKeepZ1 - in}, kKeepTop, 20);
  addMerlonRow(b, {kKeepX0 + in, 0, kKeepZ1 - 10}, {kKeepX0 + in, 0, kKeepZ0 + 90}, kKeepTop, 20);
  addRoundTower(b, kKeepX0, kKeepZ0, kTurretRadius, kTurretTop, 12, 6);
}

// A round stone well between the start camera and the keep, where the
// light passes close by and its shadow sweeps over the paving.
void addWell(MeshBuilder& b) {
  const int sides = 16;
  const float inner = kWellRadius - 20.0f, top = kFloorY + 90.0f;
  b.addCylinder(kWellX, kWellZ, kWellRadius, kFloorY, top, sides);
  b.addCylinder(kWellX, kWellZ, inner, kFloorY, top, sides, true);
  for (int k = 0; k < sides; ++k) {
    double a0 = 2.0 * M_PI * k / sides, a1 = 2.0 * M_PI * (k + 1) / sides;
    auto at = [&](double a, float r) {
      return Vector3{kWellX + r * float(std::cos(a)), top, kWellZ + r * float(std::sin(a))};
    };
    b.addQuad(at(a0, inner), at(a0, kWellRadius), at(a1, kWellRadius), at(a1, inner), frameFor({0, 1, 0}));
  }
}

void addFloor(MeshBuilder& b) {
  const float extent = 2400.0f, cell = 300.0f;
  for (float z = -extent; z < extent; z += cell) {
    for (float x = -extent; x < extent; x += cell) {
      b.addQuad({x, kFloorY, z}, {x + cell, kFloorY, z}, {x + cell, kFloorY, z + cell}, {x, kFloorY, z + cell},
                frameFor({0, 1, 0}));
    }
  }
}

}  // namespace

void build(Parts& parts) {
  addKeep(parts.brick);
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      addRoundTower(parts.brick, sx * kTowerCentre, sz * kTowerCentre, kTowerRadius, kTowerTop, kTowerSides, 10);
    }
  }
  addFloor(parts.paving);
  addCurtainWall(parts.stone);
  addStairs(parts.stone);
  addWell(parts.stone);
}

}  // namespace castle
