// Helpers of loading and saving images by file name.
#pragma once

// The power of two nearest to n (halfway rounds up): 3 -> 4, 5 -> 4,
// 48 -> 64. n below 1 gives 1.
int nearestPowerOfTwo(int n);
