// The horizon lookup cube filled texel by texel, straight from its
// definition: the reference the shipped form must match byte for byte.
#pragma once

// Fills face f (0 ... 5) of a x a texels, 3 bytes each, into out.
void referenceLookupFace(unsigned char* out, int f, int a);
