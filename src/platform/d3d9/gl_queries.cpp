// Event queries: a fence in the OpenGL command stream, polled without
// waiting.
#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/gl_resources.h"

namespace d3d9gl {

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
  // Issuing again drops the earlier fence, so GetData reports on the latest Issue only.
  releaseGl();
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  return fence_ != nullptr ? D3D_OK : invalidCall(Invalid::OpenGLFailed);
}

HRESULT GlEventQuery::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) {
  if (pData != nullptr && dwSize < sizeof(BOOL)) return invalidCall(Invalid::PastTheEnd);
  if (!makeCurrent()) return D3DERR_DEVICELOST;
  // A query never issued has nothing to wait for.
  if (fence_ != nullptr) {
    // Without a flush the fence may still sit in the unsent command buffer, where polling alone
    // would not make it signal.
    GLbitfield flags = (dwGetDataFlags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0;
    // The timeout of 0 makes this a poll. A fence that has signalled, now or earlier, falls
    // through to the success path.
    GLenum state = glClientWaitSync(fence_, flags, 0);
    if (state == GL_WAIT_FAILED) return invalidCall(Invalid::OpenGLFailed);
    if (state == GL_TIMEOUT_EXPIRED) return S_FALSE;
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

}  // namespace d3d9gl
