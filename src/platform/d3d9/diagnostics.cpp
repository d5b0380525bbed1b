// Counters behind d3d9LiveObjectCount and d3d9GlErrorCount.
#include "platform/d3d9/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/ref_counted.h"

namespace {
int liveObjects = 0;
int glErrors = 0;
char lastInvalidCall[160] = "";

const char* reasonText(d3d9gl::Invalid reason) {
  using d3d9gl::Invalid;
  switch (reason) {
    case Invalid::NullPointer:
      return "a pointer it needs is null";
    case Invalid::OutOfRange:
      return "an index, level, stage, register or state type is out of range";
    case Invalid::UnknownValue:
      return "a value it does not take";
    case Invalid::Unsupported:
      return "a format, size, pool or usage the device cannot make";
    case Invalid::ForeignObject:
      return "an object of another device or not of this layer";
    case Invalid::WrongKind:
      return "an object of the wrong kind";
    case Invalid::NoContext:
      return "the device is gone or its OpenGL context cannot be made current";
    case Invalid::SceneOrder:
      return "out of order with BeginScene and EndScene";
    case Invalid::LockOrder:
      return "locked twice, or unlocked without a lock";
    case Invalid::ResourcesAlive:
      return "default-pool objects are still alive";
    case Invalid::NothingBound:
      return "no declaration, vertex buffer or index buffer to draw with";
    case Invalid::PastTheEnd:
      return "a range reaches past its end";
    case Invalid::BadDescription:
      return "a description that is not well formed";
    case Invalid::NoDepthBuffer:
      return "there is no depth or stencil buffer";
    case Invalid::OpenGLFailed:
      return "OpenGL refused it";
  }
  return "?";
}

std::string& deviceFailure() {
  static std::string text;
  return text;
}
}  // namespace

namespace d3d9gl {

void noteObjectCreated() { ++liveObjects; }
void noteObjectDestroyed() { --liveObjects; }

void noteGlError(const char* message) {
  std::fprintf(stderr, "OpenGL error: %s\n", message);
  // Running out of memory is the machine's condition, not a fault of the
  // calls: the device answers it (a back buffer or window larger than it
  // can hold), so it is neither counted nor a reason to stop.
  if (std::strstr(message, "OUT_OF_MEMORY") != nullptr || strcasestr(message, "out of memory") != nullptr)
    return;
  ++glErrors;
#ifndef NDEBUG
  // A debug build stops at the call that went wrong (the callback runs
  // synchronously, so it is on the stack).
  std::abort();
#endif
}

HRESULT invalidCall(Invalid reason, const char* call) {
  std::snprintf(lastInvalidCall, sizeof lastInvalidCall, "%s: %s", call, reasonText(reason));
#ifndef NDEBUG
  std::fprintf(stderr, "D3DERR_INVALIDCALL from %s\n", lastInvalidCall);
#endif
  return D3DERR_INVALIDCALL;
}

void noteDeviceFailure(const std::string& text) { deviceFailure() = text; }

}  // namespace d3d9gl

const char* d3d9LastInvalidCall() { return lastInvalidCall; }
const char* d3d9DeviceFailureText() { return deviceFailure().c_str(); }
int d3d9LiveObjectCount() { return liveObjects; }
int d3d9GlErrorCount() { return glErrors; }
