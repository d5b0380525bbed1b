/*
 * Builds a left-handed orthographic projection for row vectors: x in l..r and y in b..t map to
 * -1..1, z in zn..zf to 0..1.
 */
#include <cassert>

#include "platform/d3dx9/d3dx9.h"

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                       FLOAT zf) {
  assert(pOut != nullptr);
  *pOut = D3DXMATRIX(2.0f / (r - l), 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f, 0.0f, 0.0f,
                     1.0f / (zf - zn), 0.0f, (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
  return pOut;
}
