// The light's path: a closed loop of control points (x, y, z) round the keep,
// inside the curtain wall, low enough that the walls, the keep and the
// bumps of the surfaces cast long moving shadows, and rising and falling so
// the shadows change length as it goes.
#pragma once

#include <vector>

#include "util/math3d.h"

std::vector<Vector3> lightPathPoints();
