// Direct3DCreate9, the Direct3D object and the capabilities it reports.
#include <SDL.h>

#include <cstring>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/ref_counted.h"

namespace d3d9gl {

// Zeroes the structure first, so whatever is not named here reads as absent. Apart from the
// declaration types, the values are constants, not answers from the OpenGL driver, and have to be
// kept in step by hand with what the device really does.
void fillCaps(D3DCAPS9& caps) {
  std::memset(&caps, 0, sizeof caps);
  caps.DeviceType = D3DDEVTYPE_HAL;
  caps.AdapterOrdinal = 0;
  caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWRASTERIZATION;
  caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                           D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP |
                           D3DPMISCCAPS_SEPARATEALPHABLEND;
  caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
  caps.ZCmpCaps = caps.AlphaCmpCaps = D3DPCMPCAPS_ALL;
  caps.SrcBlendCaps = caps.DestBlendCaps = D3DPBLENDCAPS_ALL;
  caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP |
                     D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP;
  // Point and linear only. Anisotropic filtering is left out of the mask, which agrees with
  // MaxAnisotropy being 1 below.
  DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                  D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  caps.TextureFilterCaps = caps.CubeTextureFilterCaps = caps.VolumeTextureFilterCaps = filters;
  DWORD address = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                  D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  caps.TextureAddressCaps = caps.VolumeTextureAddressCaps = address;
  caps.MaxTextureWidth = caps.MaxTextureHeight = 16384;
  caps.MaxVolumeExtent = 2048;
  caps.MaxTextureRepeat = 8192;
  caps.MaxTextureAspectRatio = 16384;
  caps.MaxAnisotropy = 1;
  caps.MaxVertexW = 1e10f;
  caps.GuardBandLeft = caps.GuardBandTop = -16384.0f;
  caps.GuardBandRight = caps.GuardBandBottom = 16384.0f;
  // The same constant sizes the stage array of FixedPixelKey and the stage constants in the
  // uniform block, so the reported limit follows them when it changes.
  caps.MaxTextureBlendStages = kFixedStages;
  caps.MaxSimultaneousTextures = kFixedStages;
  // Matches the eight texture coordinate inputs that fixedVertexSource declares.
  caps.FVFCaps = 8;  // texture coordinate sets
  caps.MaxPointSize = 64.0f;
  caps.MaxPrimitiveCount = 0xFFFFFF;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = kMaxStreams;
  caps.MaxStreamStride = kMaxStride;
  // The macro packs a shader type tag above the version: 3.0 gives 0xFFFE0300 here and 0xFFFF0300
  // for the pixel version below.
  caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  caps.MaxVertexShaderConst = 256;
  caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  caps.PixelShader1xMaxValue = 65504.0f;
  caps.NumberOfAdaptersInGroup = 1;
  caps.DeclTypes = GlVertexDeclaration::typeCaps();
  caps.NumSimultaneousRTs = 1;
  caps.VS20Caps.NumTemps = 32;
  caps.VS20Caps.DynamicFlowControlDepth = 24;
  caps.VS20Caps.StaticFlowControlDepth = 4;
  caps.PS20Caps.NumTemps = 32;
  caps.PS20Caps.DynamicFlowControlDepth = 24;
  caps.PS20Caps.StaticFlowControlDepth = 4;
  caps.PS20Caps.NumInstructionSlots = 512;
  caps.MaxVShaderInstructionsExecuted = caps.MaxPShaderInstructionsExecuted = 65535;
  caps.MaxVertexShader30InstructionSlots = caps.MaxPixelShader30InstructionSlots = 32768;
}

namespace {

// Adds no fields of its own: it answers for one adapter, number 0, and one device type, HAL, and
// refuses others as an unknown value.
class GlDirect3D final : public RefCounted<IDirect3D9> {
 public:
  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    if (pMode == nullptr) return invalidCall(Invalid::NullPointer);
    if (Adapter != 0) return invalidCall(Invalid::UnknownValue);
    SDL_DisplayMode mode;
    // SDL can only report a desktop mode while its video subsystem runs, so that is tested first.
    // Either failure leaves pMode untouched and does not replace the text of the last invalid
    // call.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return D3DERR_NOTAVAILABLE;
    pMode->Width = static_cast<UINT>(mode.w);
    pMode->Height = static_cast<UINT>(mode.h);
    // SDL gives 0 when it does not know the rate, and that 0 is passed on.
    pMode->RefreshRate = static_cast<UINT>(mode.refresh_rate);
    // The format is fixed; the pixel format SDL found is not looked at.
    pMode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
  }

  HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override {
    if (pCaps == nullptr) return invalidCall(Invalid::NullPointer);
    if (Adapter != 0 || DeviceType != D3DDEVTYPE_HAL) return invalidCall(Invalid::UnknownValue);
    fillCaps(*pCaps);
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override {
    // This test has to come first, because the next statement writes through the pointer. Clearing
    // the result before the other checks means a caller sees null after each later refusal.
    if (ppReturnedDeviceInterface == nullptr) return invalidCall(Invalid::NullPointer);
    *ppReturnedDeviceInterface = nullptr;
    if (pPresentationParameters == nullptr) return invalidCall(Invalid::NullPointer);
    if (Adapter != 0 || DeviceType != D3DDEVTYPE_HAL) return invalidCall(Invalid::UnknownValue);
    // The window in the presentation parameters wins; the focus window is only the fallback. If
    // both are null, null goes on to GlDevice::create.
    HWND window = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow : hFocusWindow;
    // Has no initial value, so the return below relies on GlDevice::create setting it on success
    // and failure alike.
    HRESULT result;
    *ppReturnedDeviceInterface = GlDevice::create(window, *pPresentationParameters, result);
    return result;
  }
};

}  // namespace
}  // namespace d3d9gl

// Accepts two SDK versions with or without the debug bit: 0x80000020 is masked to 0x20, which is
// 32 and passes. Other versions get null, with no reason recorded for d3d9LastInvalidCall.
IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  UINT version = SDKVersion & 0x7FFFFFFF;  // the top bit asks for debug information
  if (version != 31 && version != 32) return nullptr;
  return new d3d9gl::GlDirect3D;
}
