// The horizon map marched ray by ray and step by step, straight from its
// definition: the reference the shipped form must match byte for byte.
#pragma once

// Fills out (W * H * D bytes, slice after slice) from a w x h height map.
void referenceHorizonMap(unsigned char* out, const unsigned char* p, int w, int h, int W, int H,
                         int D, float s);
