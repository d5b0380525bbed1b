/*
 * Implements the reference-counted byte buffers that carry code and message text to callers.
 * Creation goes through makeBuffer, which fills zeroed storage and passes it to a Buffer that owns
 * it from then on; the last Release deletes the object and frees the storage with it.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/buffer_impl.h"

namespace d3dx9 {
namespace {

class Buffer final : public ID3DXBuffer {
 public:
  Buffer(void* data, DWORD size) : data_(data), size_(size) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied to a local because refs_ no longer exists once delete has run.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return data_; }
  DWORD GetBufferSize() override { return size_; }

 private:
  ~Buffer() override { std::free(data_); }
  void* data_;
  DWORD size_;
  ULONG refs_ = 1;
};

}  // namespace

ID3DXBuffer* makeBuffer(const void* bytes, std::size_t size) {
  // GetBufferSize reports a DWORD, so a size that does not fit one is refused instead of cut
  // short.
  if (size > 0xFFFFFFFFu) return nullptr;
  // calloc(0) may return null; keep a valid pointer for empty buffers.
  void* data = std::calloc(size == 0 ? 1 : size, 1);
  if (data == nullptr) return nullptr;
  if (bytes != nullptr && size > 0) std::memcpy(data, bytes, size);
  Buffer* buffer = new (std::nothrow) Buffer(data, static_cast<DWORD>(size));
  // Without a Buffer nothing owns the storage, so it is freed here and null is returned.
  if (buffer == nullptr) std::free(data);
  return buffer;
}

ID3DXBuffer* makeTextBuffer(const std::string& text) { return makeBuffer(text.c_str(), text.size() + 1); }

std::string sourceText(const char* data, std::size_t length) {
  // For the bytes of "ab", a NUL and more text, the NUL at offset 2 makes the result "ab"; without
  // a NUL all length bytes are taken.
  const void* nul = std::memchr(data, 0, length);
  return std::string(data,
                     nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : length);
}

HRESULT failWithMessage(const std::string& message, ID3DXBuffer** errors, HRESULT result) {
  if (errors != nullptr) *errors = makeTextBuffer(message);
  return result;
}

}  // namespace d3dx9

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* ppBuffer) {
  if (ppBuffer == nullptr) return E_INVALIDARG;
  *ppBuffer = d3dx9::makeBuffer(nullptr, size);
  return *ppBuffer != nullptr ? S_OK : E_OUTOFMEMORY;
}
