// The horizon map marched ray by ray and step by step, straight from its
// definition: the reference the shipped form must match byte for byte.
#pragma once

#include <cstdint>

// Fills out (W * H * D bytes, slice after slice) from a w x h height map,
// each ray taking `steps` steps; samples nearer than `nearest` along the ray
// do not count.
void referenceHorizonMap(unsigned char* out, const unsigned char* p, int w, int h, int W, int H, int D, float s,
                         int steps = 256, float nearest = 0);
// The same from 16-bit heights, a value v counting as v / 257 height steps.
void referenceHorizonMap(unsigned char* out, const std::uint16_t* p, int w, int h, int W, int H, int D, float s,
                         int steps = 256, float nearest = 0);
