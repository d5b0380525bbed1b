// Files and sizes of the demo's resources that more than one part of their
// loading names.
#pragma once

inline constexpr char kNoiseCacheFile[] = "nMap.dds";
inline constexpr char kParticleTextureFile[] = "../Textures/Particle.png";
// The horizon lookup cube's edge.
inline constexpr int kLookupCubeSize = 256;
