/*
 * Builds the parameters that describe a device's back buffer and depth buffer, carries a device
 * through a change of size, and checks its shader versions. A reset works on the caller's
 * parameter block in place, so the same block serves from one reset to the next. The renderer must
 * let go of its device objects before the reset and take them up after it, and the two states set
 * here have to be written again each time.
 */
#include "render/device_setup.h"

#include "framework/error_log.h"
#include "framework/globals.h"
#include "render/d3d9_backend.h"
#include "util/text_buffer.h"

D3DPRESENT_PARAMETERS makePresentParameters(const FramebufferFormat& format, const RECT& client,
                                            bool fullscreenMode, int refreshRate) {
  D3DPRESENT_PARAMETERS parameters = {};
  // The right and bottom edges serve as sizes because a client rectangle has its left and top at
  // 0.
  parameters.BackBufferWidth = static_cast<UINT>(client.right);
  parameters.BackBufferHeight = static_cast<UINT>(client.bottom);
  parameters.BackBufferFormat = format.alphaBits > 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(format.samples);
  parameters.MultiSampleQuality = 0;
  // Direct3D 9 allows multisampling only with the discard swap effect, so this must stay while
  // samples can be asked for.
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = nullptr;
  parameters.Windowed = fullscreenMode ? FALSE : TRUE;
  parameters.EnableAutoDepthStencil = format.depthBits > 0 ? TRUE : FALSE;
  // Depth decides before stencil: 16 depth bits with 8 stencil bits give D16 and no stencil, while
  // 24 with 8 give D24S8. With 0 depth bits D16 is filled in but ignored, as the automatic buffer
  // is off.
  if (format.depthBits <= 16) {
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
  } else {
    parameters.AutoDepthStencilFormat = format.stencilBits > 0 ? D3DFMT_D24S8 : D3DFMT_D24X8;
  }
  parameters.Flags = 0;
  // Direct3D 9 requires a rate of 0 for a windowed device.
  parameters.FullScreen_RefreshRateInHz = fullscreenMode ? static_cast<UINT>(refreshRate) : 0;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return parameters;
}

void setDefaultDeviceStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

bool resetDevice(IDirect3DDevice9* device, D3D9Backend& backend, D3DPRESENT_PARAMETERS& parameters, int width,
                 int height) {
  // A back buffer of no pixels cannot be made; the window gets its real
  // size again before it is shown.
  if (width <= 0 || height <= 0) return true;
  UINT previousWidth = parameters.BackBufferWidth, previousHeight = parameters.BackBufferHeight;
  parameters.BackBufferWidth = static_cast<UINT>(width);
  parameters.BackBufferHeight = static_cast<UINT>(height);
  // Reset fails while default-pool resources are alive, so both releases must come before it.
  backend.releaseRenderTargets();
  backend.releaseDefaultSurfaces();
  bool reset = SUCCEEDED(device->Reset(&parameters));
  // If 1024 x 768 is refused on an 800 x 600 device, the block goes back to 800 x 600.
  if (!reset) {
    parameters.BackBufferWidth = previousWidth;
    parameters.BackBufferHeight = previousHeight;
  }
  // A successful reset puts every render state back to its default, with lighting and culling on.
  setDefaultDeviceStates(device);
  backend.resetCurrentState();
  backend.acquireDefaultSurfaces();
  backend.recreateRenderTargets();
  D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(clientWidth), static_cast<DWORD>(clientHeight), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  return reset;
}

bool checkShaderModel(const D3DCAPS9& caps) {
  // The major version sits above the minor one in these words, so a plain comparison orders them:
  // 1.4 is below 2.0, and 3.0 passes.
  if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0) && caps.VertexShaderVersion >= D3DVS_VERSION(2, 0)) {
    return true;
  }
  TextBuffer message(
      "This demo requires pixel and vertex shader version 2.0.\n"
      "Your card and driver only supports pixel shader ");
  appendFormat(message, "%d.%d", static_cast<int>(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion)),
               static_cast<int>(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion)));
  message.append(" and vertex shader ");
  appendFormat(message, "%d.%d", static_cast<int>(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion)),
               static_cast<int>(D3DSHADER_VERSION_MINOR(caps.VertexShaderVersion)));
  logError(message.getData());
  return false;
}
