// Fixed-function texture stage operations, on a second stage whose current
// colour is the texture factor passed on by the first.
#include <algorithm>
#include <cmath>
#include <functional>

#include "support/device_fixture.h"

namespace {

// Packed as alpha, red, green, blue from the top byte down. In each channel the three colours hold
// different values (red is 0x40, 0xC0 and 0x20), so picking the wrong argument changes the result.
constexpr D3DCOLOR kDiffuse = 0x80402010;
constexpr D3DCOLOR kTexel = 0x40C08040;
constexpr D3DCOLOR kFactor = 0xC0206080;

float channel(D3DCOLOR c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; }

// Applies a per-channel function of (current, texture, diffuse) to all
// four channels.
D3DCOLOR expected(const std::function<float(float, float, float)>& f) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The clamp matters for sums: the alphas 0xC0 and 0x40 add up to 256/255, which must saturate
    // at 0xFF instead of wrapping to 0, so the add case expects 0xFFE0E0C0.
    float v = std::clamp(f(channel(kFactor, shift), channel(kTexel, shift), channel(kDiffuse, shift)), 0.0f,
                         1.0f);
    out |= static_cast<D3DCOLOR>(std::lround(v * 255.0f)) << shift;
  }
  return out;
}

D3DCOLOR dot3() {
  float d = 0;
  // Shifts 0, 8 and 16 are blue, green and red; alpha takes no part in the sum.
  for (int shift = 0; shift < 24; shift += 8)
    d += (channel(kFactor, shift) - 0.5f) * (channel(kTexel, shift) - 0.5f);
  // With these colours d is about -0.095, so the clamp raises 4d to 0. The cast and the shifts
  // below rely on a value that fits one byte.
  DWORD v = static_cast<DWORD>(std::lround(std::clamp(4.0f * d, 0.0f, 1.0f) * 255.0f));
  return v << 24 | v << 16 | v << 8 | v;
}

TEST_F(DeviceTest, TextureStageOperationsCombineTheirArguments) {
  struct Case {
    const char* name;
    // arg0 matters only to D3DTOP_LERP, which computes arg0 * arg1 + (1 - arg0) * arg2; the other
    // rows fill it with D3DTA_CURRENT.
    DWORD op, arg1, arg2, arg0;
    D3DCOLOR result;
  } cases[] = {
      {"modulate", D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT,
       expected([](float c, float t, float) { return c * t; })},
      {"add", D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT,
       expected([](float c, float t, float) { return c + t; })},
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_CURRENT, kTexel},
      {"select current", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT, kFactor},
      {"select diffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_CURRENT, kDiffuse},
      {"select complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTA_CURRENT,
       expected([](float, float t, float) { return 1.0f - t; })},
      {"lerp by diffuse", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_DIFFUSE,
       expected([](float c, float t, float d) { return d * t + (1.0f - d) * c; })},
      {"lerp by texture", D3DTOP_LERP, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE,
       expected([](float c, float t, float d) { return t * d + (1.0f - t) * c; })},
      {"blend by texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT,
       expected([](float c, float t, float) {
         // One factor, 0x40 / 255 or about 0.251, weights all channels, alpha included: red is
         // 0x20 * 0.251 + 0xC0 * 0.749, or 0x98.
         float ta = channel(kTexel, 24);
         return c * ta + t * (1.0f - ta);
       })},
      {"dot product", D3DTOP_DOTPRODUCT3, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT, dot3()},
  };
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  *static_cast<DWORD*>(locked.pBits) = kTexel;
  texture->UnlockRect(0);
  // The loop clears only the colour target, so depth left by one draw must not be able to reject
  // the next.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTexture(1, texture);
  // Stage 1 reads coordinate set 1 by default; this makes it share set 0.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [op, a1, a2, a0] :
         {std::tuple{D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLORARG0},
          std::tuple{D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAARG0}}) {
      // The colour operation of a dot product also fills alpha, as dot3() expects, so the alpha
      // operation gets a plain select.
      device->SetTextureStageState(
          1, op, c.op == D3DTOP_DOTPRODUCT3 && op == D3DTSS_ALPHAOP ? D3DTOP_SELECTARG1 : c.op);
      device->SetTextureStageState(1, a1, c.arg1);
      device->SetTextureStageState(1, a2, c.arg2);
      device->SetTextureStageState(1, a0, c.arg0);
    }
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(drawRect(0, 0, 8, 8, kDiffuse), D3D_OK);
    std::vector<DWORD> pixels = readBackBuffer();
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 4, 4), c.result, 2));
  }
  // A disabled stage ends the chain: stage 0's result stands.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  ASSERT_EQ(drawRect(0, 0, 8, 8, kDiffuse), D3D_OK);
  std::vector<DWORD> pixels = readBackBuffer();
  // The factor passes through without arithmetic here, so it must come back exactly, with no
  // tolerance.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 4, 4), kFactor, 0));
  // The device holds its own reference to a bound texture, so it is unbound before the test gives
  // up its reference.
  device->SetTexture(1, nullptr);
  texture->Release();
}

}  // namespace
