// The resource objects of the OpenGL device: textures, surfaces, buffers,
// vertex declarations and shaders.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/device_child.h"
#include "platform/d3d9/ref_counted.h"
#include "platform/d3d9/texture_storage.h"

namespace d3d9gl {

class GlSurface;

// ---------------------------------------------------------------------------
// Textures

// What the device needs of any of the three texture kinds.
class TextureBase : public DeviceChild {
 public:
  TextureStorage& storage() { return storage_; }
  void releaseGl() override { storage_.destroy(); }

 protected:
  // The surface of one face and level, made on first use; it shares the
  // texture's reference count.
  GlSurface* levelSurface(IUnknown* container, UINT face, UINT level);
  ~TextureBase() override;

  TextureStorage storage_;
  std::vector<GlSurface*> surfaces_;
};

class GlTexture final : public RefCounted<IDirect3DTexture9>, public TextureBase {
 public:
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return storage_.levels(); }
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;
};

class GlCubeTexture final : public RefCounted<IDirect3DCubeTexture9>, public TextureBase {
 public:
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return storage_.levels(); }
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                            IDirect3DSurface9** ppCubeMapSurface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                   DWORD Flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
};

class GlVolumeTexture final : public RefCounted<IDirect3DVolumeTexture9>, public TextureBase {
 public:
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
  DWORD GetLevelCount() override { return storage_.levels(); }
  HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
  HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) override;
  HRESULT UnlockBox(UINT Level) override;
};

// The texture behind an interface pointer of this layer; null for others.
TextureBase* textureBase(IDirect3DBaseTexture9* texture);

// ---------------------------------------------------------------------------
// Surfaces

// A surface is one of: a level (and face) of a texture, sharing its
// container's reference count; a depth-stencil buffer; a plain surface in
// CPU memory; or the device's back buffer, which owns a one-level texture.
class GlSurface final : public IDirect3DSurface9, public DeviceChild {
 public:
  enum class Kind { TextureLevel, DepthStencil, Plain, BackBuffer };

  static GlSurface* textureLevel(IUnknown* container, DeviceChild* owner, TextureStorage* storage, UINT face,
                                 UINT level);
  static GlSurface* depthStencil(GlDevice* device, UINT width, UINT height, D3DFORMAT format);
  static GlSurface* plain(GlDevice* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);
  static GlSurface* backBuffer(GlDevice* device, UINT width, UINT height, D3DFORMAT format);

  ULONG AddRef() override;
  ULONG Release() override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;
  void releaseGl() override;

  Kind kind() const { return kind_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  const GlFormat& gl() const { return gl_; }
  // Colour attachment: texture, level and cube face (-1 for none).
  GLuint texture() const { return storage_ ? storage_->name() : 0; }
  UINT level() const { return level_; }
  int layer() const {
    return storage_ && storage_->target() == GL_TEXTURE_CUBE_MAP ? static_cast<int>(face_) : -1;
  }
  bool isRenderTarget() const { return kind_ == Kind::BackBuffer || (storage_ && storage_->isRenderTarget()); }
  GLuint renderbuffer() const { return renderbuffer_; }
  BYTE* plainBits() { return plain_.get(); }
  UINT plainPitch() const { return rowPitch(gl_, width_); }
  ULONG ownReferences() const { return references_; }
  // A back buffer's texture and the given one change places (Present);
  // both are of the back buffer's size and format.
  void exchangeBackBufferStorage(std::unique_ptr<TextureStorage>& other);
  // The device whose objects hold the surface's pixels.
  GlDevice* ownerDevice() const { return owner_ != nullptr ? owner_->device() : device(); }

 private:
  friend class TextureBase;  // owns its level surfaces
  GlSurface() = default;
  ~GlSurface() override;
  // A surface with a reference count of its own.
  static GlSurface* standalone(Kind kind, GlDevice* device, UINT width, UINT height, D3DFORMAT format,
                               D3DPOOL pool);

  Kind kind_ = Kind::Plain;
  IUnknown* container_ = nullptr;
  DeviceChild* owner_ = nullptr;  // the texture of a level surface
  TextureStorage* storage_ = nullptr;
  std::unique_ptr<TextureStorage> ownStorage_;
  UINT face_ = 0, level_ = 0;
  UINT width_ = 0, height_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  GlFormat gl_{};
  GLuint renderbuffer_ = 0;
  std::unique_ptr<BYTE[]> plain_;
  bool locked_ = false;
  ULONG references_ = 1;
};

// ---------------------------------------------------------------------------
// Buffers

class BufferStorage {
 public:
  bool create(UINT length);
  void destroy();
  HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT unlock();
  GLuint name() const { return name_; }
  UINT length() const { return length_; }
  const BYTE* data() const { return copy_.get(); }

 private:
  GLuint name_ = 0;
  UINT length_ = 0;
  std::unique_ptr<BYTE[]> copy_;
  bool locked_ = false;
  DWORD flags_ = 0;
  UINT lockOffset_ = 0, lockSize_ = 0;
};

class GlVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9>, public DeviceChild {
 public:
  GlVertexBuffer(DWORD usage, DWORD fvf, D3DPOOL pool) : usage_(usage), fvf_(fvf), pool_(pool) {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;
  void releaseGl() override { storage_.destroy(); }
  BufferStorage& storage() { return storage_; }

 private:
  ~GlVertexBuffer() override {
    makeCurrent();
    releaseGl();
  }
  BufferStorage storage_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
};

class GlIndexBuffer final : public RefCounted<IDirect3DIndexBuffer9>, public DeviceChild {
 public:
  GlIndexBuffer(DWORD usage, D3DFORMAT format, D3DPOOL pool) : usage_(usage), format_(format), pool_(pool) {}
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
  void releaseGl() override { storage_.destroy(); }
  BufferStorage& storage() { return storage_; }
  D3DFORMAT format() const { return format_; }

 private:
  ~GlIndexBuffer() override {
    makeCurrent();
    releaseGl();
  }
  BufferStorage storage_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
};

// ---------------------------------------------------------------------------
// Vertex declarations

// One vertex input as OpenGL takes it.
struct VertexAttribute {
  GLuint location;
  WORD stream;
  WORD offset;
  GLint size;  // components, or GL_BGRA for D3DCOLOR
  GLenum type;
  GLboolean normalized;
};

class GlVertexDeclaration final : public RefCounted<IDirect3DVertexDeclaration9> {
 public:
  // Null when an element has a type or stream this layer can't feed.
  static GlVertexDeclaration* create(const D3DVERTEXELEMENT9* elements);
  // The D3DDTCAPS bits of the element types create accepts.
  static DWORD typeCaps();
  // The declaration equivalent to an FVF code, with the FVF's vertex size.
  static GlVertexDeclaration* fromFvf(DWORD fvf);

  HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

  const std::vector<VertexAttribute>& attributes() const { return attributes_; }
  bool pretransformed() const { return pretransformed_; }
  UINT fvfStride() const { return fvfStride_; }

 private:
  std::vector<D3DVERTEXELEMENT9> elements_;  // end marker included
  std::vector<VertexAttribute> attributes_;
  bool pretransformed_ = false;
  UINT fvfStride_ = 0;
};

// ---------------------------------------------------------------------------
// Shaders

// A separable OpenGL program made from a shader blob.
class ShaderProgram : public DeviceChild {
 public:
  GLuint program() const { return program_; }
  void releaseGl() override;

 protected:
  ~ShaderProgram() override {
    makeCurrent();
    releaseGl();
  }
  // Builds the program; false (and a message on standard error) when the
  // blob is not one of this stage or does not compile and link.
  bool build(const DWORD* blob, DWORD stage);
  HRESULT getFunction(void* data, UINT* size) const;

  GLuint program_ = 0;
  std::vector<DWORD> blob_;
};

class GlVertexShader final : public RefCounted<IDirect3DVertexShader9>, public ShaderProgram {
 public:
  static GlVertexShader* create(GlDevice* device, const DWORD* blob);
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override { return getFunction(pData, pSizeOfData); }
};

class GlPixelShader final : public RefCounted<IDirect3DPixelShader9>, public ShaderProgram {
 public:
  static GlPixelShader* create(GlDevice* device, const DWORD* blob);
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override { return getFunction(pData, pSizeOfData); }
};

// ---------------------------------------------------------------------------
// Queries

// An event query over an OpenGL fence sync object.
class GlEventQuery final : public RefCounted<IDirect3DQuery9>, public DeviceChild {
 public:
  explicit GlEventQuery(GlDevice* device);
  D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
  DWORD GetDataSize() override { return sizeof(BOOL); }
  HRESULT Issue(DWORD dwIssueFlags) override;
  HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;
  void releaseGl() override;

 private:
  ~GlEventQuery() override;
  GLsync fence_ = nullptr;
  std::uint64_t serial_ = 0;  // the device's serial of fence_
};

}  // namespace d3d9gl
