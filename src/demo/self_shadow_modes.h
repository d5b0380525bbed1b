// How the lit pass shadows the bumps by themselves: with the horizon map
// alone, with the near field marched in the height map over that map (the
// start mode), or with the near field over a far-only map that leaves the
// near field out.
#pragma once

enum class SelfShadowMode { Horizon, Near, NearFar, Count };

// The mode's name as the console reads it ("horizon", "near", "near_far");
// "unknown" for a value outside the list.
const char* selfShadowModeName(SelfShadowMode mode);

// Finds the mode with this name, ignoring letter case; false (and *out
// left alone) when there is none.
bool findSelfShadowMode(const char* name, SelfShadowMode* out);

// Whether the mode marches the near field in the lit pass.
inline bool marchesNearField(SelfShadowMode mode) { return mode != SelfShadowMode::Horizon; }

// How far each mode marches the near field at the start, in height texels:
// over the full map 4 (at most 8 fetches), which is cheap; over the
// far-only map 8 (at most 14), which is the most faithful, its far-only
// maps leaving out every sample nearer than that.
constexpr int kNearReach = 4;
constexpr int kFarOnlyNearReach = 8;
