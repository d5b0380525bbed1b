// Fixed-point helpers of the image processing operations (the operations
// themselves are members of ImageBuffer and VolumeBuffer).
#pragma once

// Cubic through p1 (t = 0) towards p2 (t = 128), t in 0..127, result in the
// same units as the p values (may leave 0..255).
int cubicBlend7(int p0, int p1, int p2, int p3, int t);

// 1/sqrt(x) from the bit-pattern estimate and one Newton step, in double.
double fastInverseSqrt(float x);
