// A device on a small window of its own, and helpers to draw and to read
// pixels back. Every test ends with no OpenGL error and no object left
// alive.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/shader_blob.h"
#include "platform/win32/windows.h"

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex3 {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v, w;
};
constexpr DWORD kScreenFvf3 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// A channel-wise comparison of two A8R8G8B8 colours.
inline ::testing::AssertionResult colorNear(DWORD actual, DWORD expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[96];
      std::snprintf(text, sizeof text, "colour %08X, expected %08X within %d", actual, expected, tolerance);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 32;
  static constexpr int kWindowX = 40;
  static constexpr int kWindowY = 30;

  void SetUp() override;
  void TearDown() override;

  D3DPRESENT_PARAMETERS presentParameters(UINT width, UINT height) const;
  // A fresh device on the window; fails the test when there is none.
  void createDevice(UINT width = kWidth, UINT height = kHeight);
  void releaseDevice();

  // The pixels of a render target, row after row from the top, as
  // A8R8G8B8 values.
  std::vector<DWORD> readTarget(IDirect3DSurface9* target);
  std::vector<DWORD> readBackBuffer();
  static DWORD at(const std::vector<DWORD>& pixels, int width, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * width + x];
  }

  // A screen-space rectangle covering pixels [x1, x2) x [y1, y2), texture
  // coordinates (u1, v1) at the top left to (u2, v2) at the bottom right,
  // drawn as a fan with the current state.
  HRESULT drawRect(float x1, float y1, float x2, float y2, D3DCOLOR color, float z = 0.0f, float u1 = 0.0f,
                   float v1 = 0.0f, float u2 = 1.0f, float v2 = 1.0f);
  // Texture stage 0 passes the vertex colour and alpha through.
  void useVertexColor();
  // Texture stage 0 passes the texture's colour and alpha through, sampled
  // at texel centres.
  void useTexturePointSampled(IDirect3DBaseTexture9* texture);

  // A shader from GLSL of the shader-blob conventions.
  IDirect3DVertexShader9* vertexShader(const std::string& glsl);
  IDirect3DPixelShader9* pixelShader(const std::string& glsl);

  HWND window = nullptr;
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  int liveBefore = 0;
  int errorsBefore = 0;
};
