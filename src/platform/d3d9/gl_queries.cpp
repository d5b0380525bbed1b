// Event queries: a fence in the OpenGL command stream, polled without
// waiting. The device keeps a twin of each fence (fence_twins.h).
#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/gl_resources.h"

namespace d3d9gl {

namespace {

// Twins beyond this many, none of their fences seen signalled (queries
// issued and never polled), are let go by waiting for one fence made
// after them all.
constexpr std::size_t kMaxFenceTwins = 64;
constexpr GLuint64 kTwinWaitNanoseconds = 10'000'000'000;

GLsync newFence() { return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }

}  // namespace

GlEventQuery::GlEventQuery(GlDevice* device) { attachTo(device, D3DPOOL_MANAGED); }

GlEventQuery::~GlEventQuery() {
  // The fence belongs to an OpenGL context, so that context has to be current for the deletion.
  makeCurrent();
  releaseGl();
}

void GlEventQuery::releaseGl() {
  if (fence_ != nullptr) glDeleteSync(fence_);
  fence_ = nullptr;
}

HRESULT GlEventQuery::Issue(DWORD dwIssueFlags) {
  // An event has an end only.
  if (dwIssueFlags != D3DISSUE_END) return invalidCall(Invalid::UnknownValue);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  releaseGl();
  fence_ = device()->makeFence(serial_);
  return fence_ != nullptr ? D3D_OK : invalidCall(Invalid::OpenGLFailed);
}

HRESULT GlEventQuery::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) {
  if (pData != nullptr && dwSize < sizeof(BOOL)) return invalidCall(Invalid::PastTheEnd);
  if (!makeCurrent()) return D3DERR_DEVICELOST;
  // A query never issued has nothing to wait for.
  if (fence_ != nullptr) {
    GLbitfield flags = (dwGetDataFlags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0;
    GLenum state = glClientWaitSync(fence_, flags, 0);
    if (state == GL_WAIT_FAILED) return invalidCall(Invalid::OpenGLFailed);
    if (state == GL_TIMEOUT_EXPIRED) return S_FALSE;
    device()->fenceSignalled(serial_);
  }
  if (pData != nullptr) *static_cast<BOOL*>(pData) = TRUE;
  return S_OK;
}

HRESULT GlDevice::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) {
  if (Type != D3DQUERYTYPE_EVENT) return D3DERR_NOTAVAILABLE;
  // A null ppQuery only asks whether the type is supported, so it is answered before a context is
  // needed.
  if (ppQuery == nullptr) return D3D_OK;
  *ppQuery = nullptr;
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  *ppQuery = new GlEventQuery(this);
  return D3D_OK;
}

GLsync GlDevice::makeFence(std::uint64_t& serial) {
  GLsync fence = newFence();
  if (fence == nullptr) return nullptr;
  serial = fenceTwins_.nextSerial();
  // Nothing was issued in between: the twin holds the same driver fence.
  fenceTwins_.keep(newFence(), serial);
  if (fenceTwins_.count() > kMaxFenceTwins) {
    GLsync last = newFence();
    std::uint64_t lastSerial = fenceTwins_.nextSerial();
    GLenum state = last != nullptr ? glClientWaitSync(last, GL_SYNC_FLUSH_COMMANDS_BIT, kTwinWaitNanoseconds)
                                   : GL_WAIT_FAILED;
    if (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) fenceSignalled(lastSerial);
    // Seen signalled, it no longer holds the driver's fence.
    if (last != nullptr) glDeleteSync(last);
  }
  return fence;
}

void GlDevice::fenceSignalled(std::uint64_t serial) { fenceTwins_.signalled(serial); }

}  // namespace d3d9gl
