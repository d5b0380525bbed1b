// Horizon maps: for every texel of a grid over a tiling height map and for
// D directions in the texture plane, how high the horizon rises, stored as
// 255 * sin(elevation) truncated (0 ... 254) in a W x H x D FORMAT_I8 volume
// whose slice d holds direction 2 pi d / D (slice 0 looks along +x, slice
// D / 4 along +y). Each ray takes 256 steps (or `steps`) of one texel along
// its major axis, wrapping around the map's edges, and keeps the steepest
// slope towards a higher sample; heights are scaled into texel units by
// heightScale. A far-only map leaves out the samples nearer than `nearest`.
//
// Heights are the bytes of a FORMAT_I8 image, or the words of a FORMAT_I16
// image, where a value v counts as v / 257 height steps (65535 is as high as
// the byte 255, and a word 257 * b gives exactly the bytes of b).
#pragma once

#include "precompute/parallel_for.h"

class ImageBuffer;
class VolumeBuffer;

struct HorizonMapSettings {
  int width = 64;  // the output grid
  int height = 64;
  int depth = 16;             // directions
  float heightScale = 0.12f;  // texels per height step
  int steps = 256;            // one-texel steps per ray along its major axis
  // Samples nearer than this (in texels along the ray) are left out: a
  // far-only map, for a renderer that marches the near field itself. 0
  // keeps every sample.
  float nearest = 0;
  int threadCount = 0;  // 0 uses every core
  // Told (rows done, rows in all) after each row of one direction, from
  // whichever thread ran it; null for none. Unlike the process-wide
  // observer of parallelFor it belongs to this call alone, so maps baked
  // side by side on several threads each report their own progress.
  const ProgressObserver* progress = nullptr;
};

// Replaces out's contents with the horizon map of the level-0 heights of a
// FORMAT_I8 or FORMAT_I16 image. Returns false, leaving out untouched, for
// an empty image or another format. Every size in the settings is at
// least 1.
bool computeHorizonMap(VolumeBuffer& out, const ImageBuffer& heights, const HorizonMapSettings& settings);

// The demo's form: 256 steps, 8-bit or 16-bit heights.
bool computeHorizonMap(VolumeBuffer& out, const ImageBuffer& heights, int width, int height, int depth,
                       float heightScale, int threadCount = 0);
