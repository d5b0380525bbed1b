// The three castle materials.
#pragma once

#include "tools/textures/material.h"

// Brick courses in running bond with recessed grey mortar: 16 courses of 8
// bricks per tile, every other course shifted by half a brick.
class BrickMaterial : public Material {
 public:
  MaterialSample sample(double u, double v) const override;
};

// Irregular paving stones with rounded tops and earthy joints: a jittered
// Voronoi pattern of 6 x 6 cells per tile.
class PavingMaterial : public Material {
 public:
  MaterialSample sample(double u, double v) const override;
};

// Rough, rock-faced stone blocks in courses of uneven height, each course cut
// into blocks of uneven length, with deep joints.
class StoneWallMaterial : public Material {
 public:
  MaterialSample sample(double u, double v) const override;
};
