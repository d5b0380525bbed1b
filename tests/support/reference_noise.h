// The noise volume computed voxel by voxel, straight from its definition:
// the reference the row-wise volume must match byte for byte.
#pragma once

// Slices firstSlice ... firstSlice + sliceCount - 1 before the stretch, from
// fractalTileNoise3 and the current noise tables.
void referenceNoiseSlices(unsigned char* out, int firstSlice, int sliceCount);
// The whole stretched volume, tracking the extremes as it goes.
void referenceNoiseVolume(unsigned char* out);
