// The castle courtyard scene, y up, floor at kFloorY: a brick keep with a
// round stair turret, four round brick corner towers, a paved courtyard, and
// a stone curtain wall with battlements, gates and a flight of stairs up to
// its walkway, and a well in the courtyard.
#pragma once

#include "tools/castle/mesh_builder.h"

namespace castle {

constexpr float kFloorY = -400.0f;
// Tile sizes of the three materials in world units.
constexpr float kBrickTile = 512.0f;
constexpr float kPavingTile = 512.0f;
constexpr float kStoneTile = 256.0f;

struct Parts {
  MeshBuilder brick{kBrickTile};    // part 0: keep, turret, towers
  MeshBuilder paving{kPavingTile};  // part 1: courtyard floor
  MeshBuilder stone{kStoneTile};    // part 2: curtain wall, battlements, stairs, well
};

// The well's middle on the floor, and its outer radius.
constexpr float kWellX = 300.0f, kWellZ = -450.0f, kWellRadius = 75.0f;

void build(Parts& parts);

}  // namespace castle
