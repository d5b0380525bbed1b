/*
 * Checks D3DXMatrixOrthoOffCenterLH twice: element by element against known values, then by
 * sending two opposite box corners through the matrix, where near must land on depth 0 and far on
 * depth 1.
 */
#include <gtest/gtest.h>

#include "platform/d3dx9/d3dx9.h"

namespace {

// Row vector times matrix, as Direct3D applies its transforms.
D3DXVECTOR4 transform(const D3DXMATRIX& m, float x, float y, float z) {
  const float v[4] = {x, y, z, 1.0f};
  float out[4];
  for (int c = 0; c < 4; ++c) {
    out[c] = 0.0f;
    for (int k = 0; k < 4; ++k) out[c] += v[k] * m.m[k][c];
  }
  return D3DXVECTOR4(out);
}

TEST(OrthoMatrix, TextSpaceMatrixHasDirect3DValues) {
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixOrthoOffCenterLH(&m, 0, 1, 1, 0, -1, 1), &m);
  // With l 0, r 1, b 1, t 0, zn -1, zf 1 the scales are 2/(r-l) = 2, 2/(t-b) = -2 and 1/(zf-zn) =
  // 0.5; the last row holds the offsets -1, 1 and 0.5.
  const float expected[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0.5f, 0, -1, 1, 0.5f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i / 4][i % 4], expected[i]) << "element " << i;
}

TEST(OrthoMatrix, MapsTheBoxCornersToClipSpace) {
  struct Case {
    float l, r, b, t, zn, zf;
  };
  // The boxes include bottom above top and, in the third, near beyond far, so the signs of the
  // differences matter.
  const Case cases[] = {{0, 1, 1, 0, -1, 1}, {-3, 5, -2, 7, 0.5f, 100}, {10, 20, 40, 30, 2, 1}};
  for (const Case& c : cases) {
    D3DXMATRIX m;
    D3DXMatrixOrthoOffCenterLH(&m, c.l, c.r, c.b, c.t, c.zn, c.zf);
    D3DXVECTOR4 low = transform(m, c.l, c.b, c.zn);
    D3DXVECTOR4 high = transform(m, c.r, c.t, c.zf);
    EXPECT_NEAR(low.x, -1, 1e-5);
    EXPECT_NEAR(low.y, -1, 1e-5);
    EXPECT_NEAR(low.z, 0, 1e-5);
    EXPECT_NEAR(high.x, 1, 1e-5);
    EXPECT_NEAR(high.y, 1, 1e-5);
    EXPECT_NEAR(high.z, 1, 1e-5);
    EXPECT_FLOAT_EQ(low.w, 1);
  }
}

}  // namespace
