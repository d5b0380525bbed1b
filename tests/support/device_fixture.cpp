/*
 * Gives each test its own window, Direct3D object and device, and checks afterwards that nothing
 * made in between is left. SetUp notes the live-object and OpenGL error counts before it makes
 * anything; TearDown releases in reverse order and compares against them. The drawing helpers set
 * state on the one shared device and leave it set, so a later draw in the same test inherits it.
 * Pixels come back through a system-memory copy of the render target.
 */
#include "support/device_fixture.h"

namespace {

LRESULT CALLBACK testProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void DeviceTest::SetUp() {
  liveBefore = d3d9LiveObjectCount();
  errorsBefore = d3d9GlErrorCount();
  // A window class name can be registered only once per process, so the flag outlives the test. A
  // failed attempt leaves it false and the next test tries again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = testProcedure;
    windowClass.lpszClassName = "D3D9Test";
    registered = RegisterClassA(&windowClass) != 0;
  }
  window = CreateWindowExA(0, "D3D9Test", "d3d9", WS_POPUP, kWindowX, kWindowY, kWidth, kHeight, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr) << win32LastErrorText();
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(direct3D, nullptr);
  createDevice();
}

void DeviceTest::TearDown() {
  // TearDown also runs after an assertion stopped SetUp partway, so each pointer may still be null
  // here.
  releaseDevice();
  if (direct3D) direct3D->Release();
  direct3D = nullptr;
  if (window) DestroyWindow(window);
  window = nullptr;
  // Compared with the counts from SetUp, not with zero, so what an earlier test left behind does
  // not fail this one.
  EXPECT_EQ(d3d9LiveObjectCount(), liveBefore) << "objects left alive";
  EXPECT_EQ(d3d9GlErrorCount(), errorsBefore) << "OpenGL errors";
}

D3DPRESENT_PARAMETERS DeviceTest::presentParameters(UINT width, UINT height) const {
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_A8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24X8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return pp;
}

void DeviceTest::createDevice(UINT width, UINT height) {
  D3DPRESENT_PARAMETERS pp = presentParameters(width, height);
  HRESULT hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  ASSERT_EQ(hr, D3D_OK);
  ASSERT_NE(device, nullptr);
  // A new device starts with lighting on and counter-clockwise culling; with both off, vertex
  // colours count as given and either winding is drawn.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void DeviceTest::releaseDevice() {
  if (device) {
    // Release returns the references that remain, so a nonzero result means something still holds
    // the device.
    EXPECT_EQ(device->Release(), 0u);
  }
  device = nullptr;
}

std::vector<DWORD> DeviceTest::readTarget(IDirect3DSurface9* target) {
  D3DSURFACE_DESC desc;
  EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the target's own size and format.
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr),
            D3D_OK);
  std::vector<DWORD> pixels(static_cast<std::size_t>(desc.Width) * desc.Height);
  if (copy == nullptr) return pixels;
  EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pitch may exceed the width in bytes, so rows are copied singly. At width 32, row 2 starts at
  // pBits + 2 * Pitch and fills 128 bytes from pixels[64]. The 4 assumes a 32-bit format.
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(&pixels[static_cast<std::size_t>(y) * desc.Width],
                static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
  copy->UnlockRect();
  copy->Release();
  return pixels;
}

// Reads whatever is bound as render target 0, which is the back buffer only while the test has set
// no other.
std::vector<DWORD> DeviceTest::readBackBuffer() {
  IDirect3DSurface9* backBuffer = nullptr;
  EXPECT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  std::vector<DWORD> pixels = readTarget(backBuffer);
  // GetRenderTarget added a reference; kept, it would upset the checks in TearDown.
  backBuffer->Release();
  return pixels;
}

HRESULT DeviceTest::drawRect(float x1, float y1, float x2, float y2, D3DCOLOR color, float z, float u1, float v1,
                             float u2, float v2) {
  // Pixel edges lie half a pixel before the pixel centres.
  x1 -= 0.5f, y1 -= 0.5f, x2 -= 0.5f, y2 -= 0.5f;
  // The corners run round the rectangle because the fan's two triangles share the first one. For 0
  // to 32 the edges are now -0.5 and 31.5, which enclose the centres 0 to 31.
  ScreenVertex quad[4] = {
      {x1, y1, z, 1.0f, color, u1, v1},
      {x2, y1, z, 1.0f, color, u2, v1},
      {x2, y2, z, 1.0f, color, u2, v2},
      {x1, y2, z, 1.0f, color, u1, v2},
  };
  device->SetFVF(kScreenFvf);
  return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
}

void DeviceTest::useVertexColor() {
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
}

void DeviceTest::useTexturePointSampled(IDirect3DBaseTexture9* texture) {
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

// The caller owns the shader and must release it before TearDown counts live objects; the same
// holds for pixelShader.
IDirect3DVertexShader9* DeviceTest::vertexShader(const std::string& glsl) {
  std::vector<DWORD> blob = shader_blob::encode(shader_blob::kStageVertex, glsl);
  IDirect3DVertexShader9* shader = nullptr;
  EXPECT_EQ(device->CreateVertexShader(blob.data(), &shader), D3D_OK);
  return shader;
}

IDirect3DPixelShader9* DeviceTest::pixelShader(const std::string& glsl) {
  std::vector<DWORD> blob = shader_blob::encode(shader_blob::kStagePixel, glsl);
  IDirect3DPixelShader9* shader = nullptr;
  EXPECT_EQ(device->CreatePixelShader(blob.data(), &shader), D3D_OK);
  return shader;
}
