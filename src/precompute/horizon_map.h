// Horizon maps: for every texel of a grid over a tiling height map and for
// D directions in the texture plane, how high the horizon rises, stored as
// 255 * sin(elevation) truncated (0 ... 254) in a W x H x D FORMAT_I8 volume
// whose slice d holds direction 2 pi d / D (slice 0 looks along +x, slice
// D / 4 along +y). Each ray takes 256 steps of one texel along its major
// axis, wrapping around the map's edges, and keeps the steepest slope
// towards a higher sample; heights are scaled into texel units by
// heightScale.
#pragma once

class ImageBuffer;
class VolumeBuffer;

// Replaces out's contents with the horizon map of the level-0 heights of a
// FORMAT_I8 image. Returns false, leaving out untouched, for an empty image
// or another format. threadCount 0 uses every core.
bool computeHorizonMap(VolumeBuffer& out, const ImageBuffer& heights, int width, int height,
                       int depth, float heightScale, int threadCount = 0);
