// Textures of the three kinds and their level surfaces.
#include <cassert>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/gl_resources.h"

namespace d3d9gl {
namespace {

// Implements 2D, cube and volume textures over a TextureStorage, and the surfaces that expose
// single texture levels or stand alone as depth buffers, plain memory or back buffers. Rectangle
// locks are turned into boxes here and passed to the storage, whether they arrive through the
// texture or through one of its level surfaces, so both routes work on the same level. Level
// surfaces belong to their texture and share its reference count, while standalone surfaces count
// their own references and free their own resources.
D3DBOX boxFromRect(const RECT* rect, UINT width, UINT height) {
  if (rect == nullptr) return D3DBOX{0, 0, width, height, 0, 1};
  if (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top)
    return D3DBOX{1, 1, 0, 0, 0, 1};  // rejected by the lock as empty
  return D3DBOX{static_cast<UINT>(rect->left),
                static_cast<UINT>(rect->top),
                static_cast<UINT>(rect->right),
                static_cast<UINT>(rect->bottom),
                0,
                1};
}

void describeLevel(const TextureStorage& storage, UINT level, D3DSURFACE_DESC* desc) {
  desc->Format = storage.format();
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = storage.usage();
  desc->Pool = storage.pool();
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = storage.levelWidth(level);
  desc->Height = storage.levelHeight(level);
}

HRESULT lockRect(DeviceChild& owner, TextureStorage& storage, UINT face, UINT level, D3DLOCKED_RECT* out,
                 const RECT* rect, DWORD flags) {
  if (out == nullptr) return invalidCall(Invalid::NullPointer);
  // Checked before the box is built, because boxFromRect needs the dimensions of an existing
  // level.
  if (level >= storage.levels()) return invalidCall(Invalid::OutOfRange);
  if (!owner.makeCurrent()) return invalidCall(Invalid::NoContext);
  D3DBOX box = boxFromRect(rect, storage.levelWidth(level), storage.levelHeight(level));
  LockedLevel locked;
  HRESULT hr = storage.lock(face, level, &box, flags, locked);
  if (FAILED(hr)) return hr;
  out->pBits = locked.bits;
  out->Pitch = locked.rowPitch;
  return D3D_OK;
}

HRESULT unlockLevel(DeviceChild& owner, TextureStorage& storage, UINT face, UINT level) {
  if (!owner.makeCurrent()) return invalidCall(Invalid::NoContext);
  return storage.unlock(face, level);
}

}  // namespace

// A cross-cast from the Direct3D interface to the shared implementation base. It gives null for a
// null pointer and for an object that is not a TextureBase.
TextureBase* textureBase(IDirect3DBaseTexture9* texture) { return dynamic_cast<TextureBase*>(texture); }

// Level surfaces hold a raw pointer to storage_, so they go first. Their container is set, so
// deleting them touches neither OpenGL nor the object count. The context is then made current for
// the storage's own cleanup.
TextureBase::~TextureBase() {
  for (GlSurface* surface : surfaces_) delete surface;
  makeCurrent();
  storage_.destroy();
}

// Creates level surfaces on first request and returns the same object from then on, without adding
// a reference; the callers do that. Returns null when the face or level is out of range.
GlSurface* TextureBase::levelSurface(IUnknown* container, UINT face, UINT level) {
  if (face >= storage_.faces() || level >= storage_.levels()) return nullptr;
  if (surfaces_.empty())
    surfaces_.assign(static_cast<std::size_t>(storage_.faces()) * storage_.levels(), nullptr);
  // Slots are grouped by face: in a cube texture with 4 levels, face 2 level 1 is slot 2 * 4 + 1 =
  // 9 of 24.
  GlSurface*& slot = surfaces_[static_cast<std::size_t>(face) * storage_.levels() + level];
  if (slot == nullptr) slot = GlSurface::textureLevel(container, this, &storage_, face, level);
  return slot;
}

// -- 2D ----------------------------------------------------------------------

HRESULT GlTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  if (Level >= storage_.levels()) return invalidCall(Invalid::OutOfRange);
  describeLevel(storage_, Level, pDesc);
  return D3D_OK;
}

// The AddRef on the returned surface is forwarded to this texture, so holding a level surface
// keeps the whole texture alive. An out-of-range level leaves null in the caller's pointer.
HRESULT GlTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  if (ppSurfaceLevel == nullptr) return invalidCall(Invalid::NullPointer);
  *ppSurfaceLevel = levelSurface(static_cast<IDirect3DTexture9*>(this), 0, Level);
  if (*ppSurfaceLevel == nullptr) return invalidCall(Invalid::OutOfRange);
  (*ppSurfaceLevel)->AddRef();
  return D3D_OK;
}

HRESULT GlTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  return lockRect(*this, storage_, 0, Level, pLockedRect, pRect, Flags);
}

HRESULT GlTexture::UnlockRect(UINT Level) { return unlockLevel(*this, storage_, 0, Level); }

// -- Cube --------------------------------------------------------------------

HRESULT GlCubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  if (Level >= storage_.levels()) return invalidCall(Invalid::OutOfRange);
  describeLevel(storage_, Level, pDesc);
  return D3D_OK;
}

// The face enumerators count from 0, so FaceType serves directly as the face index; levelSurface
// rejects values beyond the last face.
HRESULT GlCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                         IDirect3DSurface9** ppCubeMapSurface) {
  if (ppCubeMapSurface == nullptr) return invalidCall(Invalid::NullPointer);
  *ppCubeMapSurface = levelSurface(static_cast<IDirect3DCubeTexture9*>(this), FaceType, Level);
  if (*ppCubeMapSurface == nullptr) return invalidCall(Invalid::OutOfRange);
  (*ppCubeMapSurface)->AddRef();
  return D3D_OK;
}

HRESULT GlCubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                                const RECT* pRect, DWORD Flags) {
  return lockRect(*this, storage_, FaceType, Level, pLockedRect, pRect, Flags);
}

HRESULT GlCubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) {
  return unlockLevel(*this, storage_, FaceType, Level);
}

// -- Volume ------------------------------------------------------------------

HRESULT GlVolumeTexture::GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  if (Level >= storage_.levels()) return invalidCall(Invalid::OutOfRange);
  pDesc->Format = storage_.format();
  pDesc->Type = D3DRTYPE_VOLUME;
  pDesc->Usage = storage_.usage();
  pDesc->Pool = storage_.pool();
  pDesc->Width = storage_.levelWidth(Level);
  pDesc->Height = storage_.levelHeight(Level);
  pDesc->Depth = storage_.levelDepth(Level);
  return D3D_OK;
}

// The caller's box goes to the storage unchanged, since it is already in the form that lock takes,
// and the level is passed on with it. The output is written only after the lock succeeds.
HRESULT GlVolumeTexture::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) {
  if (pLockedVolume == nullptr) return invalidCall(Invalid::NullPointer);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  LockedLevel locked;
  HRESULT hr = storage_.lock(0, Level, pBox, Flags, locked);
  if (FAILED(hr)) return hr;
  pLockedVolume->pBits = locked.bits;
  pLockedVolume->RowPitch = locked.rowPitch;
  pLockedVolume->SlicePitch = locked.slicePitch;
  return D3D_OK;
}

HRESULT GlVolumeTexture::UnlockBox(UINT Level) { return unlockLevel(*this, storage_, 0, Level); }

// -- Surfaces ----------------------------------------------------------------

GlSurface* GlSurface::textureLevel(IUnknown* container, DeviceChild* owner, TextureStorage* storage, UINT face,
                                   UINT level) {
  // Neither attached to the device nor counted as an object, which matches the destructor's
  // skipping of contained surfaces. The storage pointer is borrowed from the texture, and the size
  // and format are copies taken now.
  GlSurface* s = new GlSurface;
  s->kind_ = Kind::TextureLevel;
  s->container_ = container;
  s->owner_ = owner;
  s->storage_ = storage;
  s->face_ = face;
  s->level_ = level;
  s->width_ = storage->levelWidth(level);
  s->height_ = storage->levelHeight(level);
  s->format_ = storage->format();
  s->gl_ = storage->gl();
  return s;
}

// Common setup for surfaces without a container. Leaving container_ unset is what selects their
// own reference count and makes the destructor release resources and balance noteObjectCreated.
GlSurface* GlSurface::standalone(Kind kind, GlDevice* device, UINT width, UINT height, D3DFORMAT format,
                                 D3DPOOL pool) {
  GlSurface* s = new GlSurface;
  noteObjectCreated();
  s->kind_ = kind;
  s->width_ = width;
  s->height_ = height;
  s->format_ = format;
  s->gl_ = glFormat(format);
  s->attachTo(device, pool);
  return s;
}

GlSurface* GlSurface::depthStencil(GlDevice* device, UINT width, UINT height, D3DFORMAT format) {
  GlFormat gl = glFormat(format);
  // Rejected before anything is allocated, so there is nothing to undo on this path.
  if (!gl.depth || !surfaceFits(width, height, 4)) return nullptr;
  GlSurface* s = standalone(Kind::DepthStencil, device, width, height, format, D3DPOOL_DEFAULT);
  glCreateRenderbuffers(1, &s->renderbuffer_);
  glNamedRenderbufferStorage(s->renderbuffer_, gl.internalFormat, static_cast<GLsizei>(width),
                             static_cast<GLsizei>(height));
  return s;
}

// Backs the surface with zero-filled system memory instead of an OpenGL object. Bad formats, empty
// or oversized extents and a failed allocation all return null; the allocation comes before the
// surface so that failure needs no cleanup.
GlSurface* GlSurface::plain(GlDevice* device, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool) {
  GlFormat gl = glFormat(format);
  if (gl.internalFormat == 0 || gl.depth || width == 0 || height == 0 || width > kMaxSurfaceExtent ||
      height > kMaxSurfaceExtent)
    return nullptr;
  std::size_t bytes = static_cast<std::size_t>(rowPitch(gl, width)) * rowCount(gl, height);
  std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[bytes]());
  if (!bits) return nullptr;
  GlSurface* s = standalone(Kind::Plain, device, width, height, format, pool);
  s->plain_ = std::move(bits);
  return s;
}

GlSurface* GlSurface::backBuffer(GlDevice* device, UINT width, UINT height, D3DFORMAT format) {
  auto storage = std::make_unique<TextureStorage>();
  if (!storage->create(GL_TEXTURE_2D, format, width, height, 1, 1, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT))
    return nullptr;
  GlSurface* s = standalone(Kind::BackBuffer, device, width, height, format, D3DPOOL_DEFAULT);
  // ownStorage_ holds ownership, and storage_ is a plain alias to the same object that has to be
  // kept in step with it.
  s->storage_ = storage.get();
  s->ownStorage_ = std::move(storage);
  return s;
}

// Swaps the storage behind a back buffer while the surface object, and so the pointers to it, stay
// the same. The caller receives the previous storage in other. Size and format must match because
// the surface's cached copies are not updated.
void GlSurface::exchangeBackBufferStorage(std::unique_ptr<TextureStorage>& other) {
  assert(kind_ == Kind::BackBuffer && other && other->width() == width_ && other->height() == height_ &&
         other->format() == format_);
  std::swap(ownStorage_, other);
  // The alias still points at the storage just handed to the caller, so it must be refreshed.
  storage_ = ownStorage_.get();
}

GlSurface::~GlSurface() {
  if (container_ == nullptr) {
    makeCurrent();
    releaseGl();
    noteObjectDestroyed();
  }
}

// Zeroing the name keeps a later call from deleting the renderbuffer again. The TextureStorage
// object itself stays allocated after destroy, so storage_ does not dangle.
void GlSurface::releaseGl() {
  if (renderbuffer_ != 0) glDeleteRenderbuffers(1, &renderbuffer_);
  renderbuffer_ = 0;
  if (ownStorage_) ownStorage_->destroy();
}

ULONG GlSurface::AddRef() {
  if (container_ != nullptr) return container_->AddRef();
  return ++references_;
}

ULONG GlSurface::Release() {
  if (container_ != nullptr) return container_->Release();
  assert(references_ > 0);
  // The count is copied to a local because the object no longer exists after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (pDesc == nullptr) return invalidCall(Invalid::NullPointer);
  // Usage and pool of a texture level are those of the whole texture, so they are read from the
  // storage.
  if (kind_ == Kind::TextureLevel) {
    describeLevel(*storage_, level_, pDesc);
    return D3D_OK;
  }
  pDesc->Format = format_;
  pDesc->Type = D3DRTYPE_SURFACE;
  pDesc->Usage = kind_ == Kind::DepthStencil ? D3DUSAGE_DEPTHSTENCIL
                 : kind_ == Kind::BackBuffer ? D3DUSAGE_RENDERTARGET
                                             : 0;
  pDesc->Pool = kind_ == Kind::Plain ? pool() : D3DPOOL_DEFAULT;
  pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
  pDesc->MultiSampleQuality = 0;
  pDesc->Width = width_;
  pDesc->Height = height_;
  return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  if (pLockedRect == nullptr) return invalidCall(Invalid::NullPointer);
  if (kind_ == Kind::TextureLevel) {
    D3DBOX box = boxFromRect(pRect, width_, height_);
    LockedLevel locked;
    if (!owner_->makeCurrent()) return invalidCall(Invalid::NoContext);
    HRESULT hr = storage_->lock(face_, level_, &box, Flags, locked);
    if (FAILED(hr)) return hr;
    pLockedRect->pBits = locked.bits;
    pLockedRect->Pitch = locked.rowPitch;
    return D3D_OK;
  }
  // Depth-stencil surfaces and back buffers have no system memory to hand out, so from here on
  // only plain surfaces are served.
  if (kind_ != Kind::Plain) return invalidCall(Invalid::WrongKind);
  if (locked_) return invalidCall(Invalid::LockOrder);
  D3DBOX box = boxFromRect(pRect, width_, height_);
  // Also catches the box that boxFromRect returns for a negative or reversed rectangle, whose left
  // edge 1 lies beyond its right edge 0.
  if (box.Left >= box.Right || box.Top >= box.Bottom || box.Right > width_ || box.Bottom > height_)
    return invalidCall(Invalid::BadDescription);
  // Compressed data is addressed in 4x4 blocks. Combining the edges tests both at once: left 4 and
  // top 2 give 6, whose low bits are 2, so the lock is refused.
  if (gl_.compressed && ((box.Left | box.Top) & 3) != 0) return invalidCall(Invalid::BadDescription);
  UINT pitch = plainPitch();
  // For compressed formats, rows and columns are counted in blocks. With 8 bytes per block and a
  // pitch of 128, left 8 and top 4 give 1 * 128 + 2 * 8 = 144.
  std::size_t offset = gl_.compressed
                           ? static_cast<std::size_t>(box.Top / 4) * pitch + (box.Left / 4) * gl_.bytesPerUnit
                           : static_cast<std::size_t>(box.Top) * pitch + box.Left * gl_.bytesPerUnit;
  // Set only after the checks have passed, so a refused lock needs no unlock.
  locked_ = true;
  pLockedRect->pBits = plain_.get() + offset;
  pLockedRect->Pitch = static_cast<INT>(pitch);
  return D3D_OK;
}

HRESULT GlSurface::UnlockRect() {
  if (kind_ == Kind::TextureLevel) return unlockLevel(*owner_, *storage_, face_, level_);
  if (kind_ != Kind::Plain) return invalidCall(Invalid::WrongKind);
  if (!locked_) return invalidCall(Invalid::LockOrder);
  locked_ = false;
  return D3D_OK;
}

}  // namespace d3d9gl
