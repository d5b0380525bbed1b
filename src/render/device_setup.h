// The device-side steps of D3D9Application, kept apart from the window so
// that they can run against any IDirect3DDevice9.
#pragma once

#include "framework/application.h"
#include "platform/d3d9/d3d9.h"

class D3D9Backend;

// Present parameters for a back buffer of the client rectangle's size:
// alpha in the back buffer when the format asks for alpha bits, an
// automatic depth buffer when it asks for depth bits (D16 up to 16 bits,
// else D24S8 with stencil bits or D24X8), immediate presentation.
D3DPRESENT_PARAMETERS makePresentParameters(const FramebufferFormat& format, const RECT& client,
                                            bool fullscreenMode, int refreshRate);

// The states the device layer keeps outside the renderer's mirror: no
// lighting, no culling.
void setDefaultDeviceStates(IDirect3DDevice9* device);

// Resets the device to width x height: the renderer's default-pool objects
// go first and come back after, the mirror is reset to the device's
// defaults, and the viewport covers clientWidth x clientHeight. An empty
// size (a minimised window) keeps the current back buffer. False when the
// device refused the size: parameters keep the size the device still has.
bool resetDevice(IDirect3DDevice9* device, D3D9Backend& backend, D3DPRESENT_PARAMETERS& parameters, int width,
                 int height);

// False, after logging why, when the device lacks pixel or vertex shader
// version 2.0.
bool checkShaderModel(const D3DCAPS9& caps);
