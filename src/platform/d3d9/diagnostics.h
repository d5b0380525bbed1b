// Error reporting of the OpenGL device.
#pragma once

#include <string>

#include "platform/d3d9/d3d9_types.h"

namespace d3d9gl {

// Why a call fails with D3DERR_INVALIDCALL.
enum class Invalid {
  NullPointer,     // a pointer the call needs is null
  OutOfRange,      // an index, level, stage, register or state type past the device's
  UnknownValue,    // an adapter, device type, primitive type, FVF code or flag the call does not take
  Unsupported,     // a format, size, pool or usage the device cannot make
  ForeignObject,   // an object of another device or not of this layer
  WrongKind,       // an object of this device, but not of the kind the call needs
  NoContext,       // the device is gone or its OpenGL context cannot be made current
  SceneOrder,      // BeginScene twice, EndScene without one, Present inside one
  LockOrder,       // locking what is locked, unlocking what is not
  ResourcesAlive,  // Reset while default-pool objects or swap-chain references live
  NothingBound,    // a draw without a declaration, vertex buffer or index buffer
  PastTheEnd,      // a range that reaches past its buffer, surface or level
  BadDescription,  // a shader blob, vertex declaration or rectangle that is not well formed
  NoDepthBuffer,   // a depth or stencil clear without that buffer
  OpenGLFailed,    // OpenGL refused (an incomplete framebuffer, a failed map or fence)
};

// Returns D3DERR_INVALIDCALL; remembers the reason with the call's name,
// and a debug build prints them on standard error.
HRESULT invalidCall(Invalid reason, const char* call = __builtin_FUNCTION());

// Prints an OpenGL error and counts it (d3d9GlErrorCount), unless it is
// the driver running out of memory.
void noteGlError(const char* message);

// Records why a device could not be made (d3d9DeviceFailureText); empty
// clears it.
void noteDeviceFailure(const std::string& text);

}  // namespace d3d9gl
