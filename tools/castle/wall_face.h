// A vertical wall face with rectangular openings (doors, gates, arrow
// slits). The face is cut into strips around the openings, and each opening
// gets its reveals, its soffit, its sill and, for a recess, a back face.
#pragma once

#include <vector>

#include "tools/castle/mesh_builder.h"

struct WallOpening {
  float left, right;  // along the face, from its origin
  float bottom, top;  // heights
  float depth;        // how far the reveals reach into the wall
  bool hasBack;       // a recess (true) or a passage (false)
};

// The face spans origin + s * along for s in [0, length] and heights
// [y0, y1]; `normal` is its outward horizontal unit normal and `along` a
// horizontal unit vector in its plane. Openings must lie inside the face and
// must not overlap.
void addWallFace(MeshBuilder& builder, const Vector3& origin, const Vector3& along, const Vector3& normal,
                 float length, float y0, float y1, std::vector<WallOpening> openings);
