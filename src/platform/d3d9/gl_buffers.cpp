// Vertex and index buffers: an OpenGL buffer and the CPU copy that locks
// hand out.
#include <cstring>
#include <new>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_resources.h"

namespace d3d9gl {

// Larger buffers are refused rather than left to fail inside the driver.
constexpr UINT kMaxBufferBytes = 256u << 20;

// The zeroed CPU copy is made first, so the OpenGL buffer starts with the same bytes and a failed
// allocation leaves no OpenGL name behind.
bool BufferStorage::create(UINT length) {
  if (length == 0 || length > kMaxBufferBytes) return false;
  copy_.reset(new (std::nothrow) BYTE[length]());
  if (!copy_) return false;
  length_ = length;
  glCreateBuffers(1, &name_);
  glNamedBufferStorage(name_, length, copy_.get(), GL_DYNAMIC_STORAGE_BIT);
  return true;
}

// Only the OpenGL name goes; the CPU copy and its length stay, so lock still hands out memory and
// unlock skips the upload.
void BufferStorage::destroy() {
  if (name_ != 0) glDeleteBuffers(1, &name_);
  name_ = 0;
}

// Points straight into the CPU copy and keeps the range and flags for unlock. A size of 0 means
// everything from the offset to the end.
HRESULT BufferStorage::lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (data == nullptr) return invalidCall(Invalid::NullPointer);
  if (locked_) return invalidCall(Invalid::LockOrder);
  if (offset > length_) return invalidCall(Invalid::PastTheEnd);
  if (size == 0) size = length_ - offset;
  // Subtracting avoids the wrap that offset + size could have: with 100 bytes and offset 60, size
  // 41 exceeds the 40 left.
  if (size > length_ - offset) return invalidCall(Invalid::PastTheEnd);
  locked_ = true;
  flags_ = flags;
  lockOffset_ = offset;
  lockSize_ = size;
  *data = copy_.get() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::unlock() {
  if (!locked_) return invalidCall(Invalid::LockOrder);
  locked_ = false;
  // Uploads just the locked range. An empty range, from a lock at the very end, has nothing to
  // send.
  if ((flags_ & D3DLOCK_READONLY) == 0 && name_ != 0 && lockSize_ > 0)
    glNamedBufferSubData(name_, lockOffset_, lockSize_, copy_.get() + lockOffset_);
  return D3D_OK;
}

HRESULT GlVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  return storage_.lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT GlVertexBuffer::Unlock() {
  // The upload needs this device's context; without it the buffer stays locked.
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  return storage_.unlock();
}

HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  *pDesc =
      D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, storage_.length(), fvf_};
  return D3D_OK;
}

HRESULT GlIndexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) {
  return storage_.lock(OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT GlIndexBuffer::Unlock() {
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  return storage_.unlock();
}

HRESULT GlIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  *pDesc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, storage_.length()};
  return D3D_OK;
}

}  // namespace d3d9gl
