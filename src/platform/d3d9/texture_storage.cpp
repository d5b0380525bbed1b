/*
 * Creates an immutable OpenGL texture for a Direct3D 9 one and emulates its locks with CPU memory.
 * A level's copy is allocated at its first lock and kept; the caller writes into it, and unlock
 * sends it to OpenGL, decoding blocks on the way when the texture is stored decoded. Nothing is
 * read back from OpenGL, so a lock sees what earlier locks wrote, and render targets are refused.
 * create must succeed before a level is locked, and lock and unlock alternate for each level.
 */
#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/texture_storage.h"

#include <cstdlib>
#include <new>

#include "platform/d3d9/block_decode.h"

namespace d3d9gl {
namespace {

// OpenGL 4.5 guarantees 2048 texels a side for volumes, against 16384 for 2D textures.
constexpr UINT kMaxVolumeExtent = 2048;
unsigned long long lastId = 0;

}  // namespace

// The refusals come before the new description is stored and before OpenGL is asked for a name, so
// a refused call makes no texture. The previous one is gone either way, as destroy runs first.
bool TextureStorage::create(GLenum target, D3DFORMAT format, UINT width, UINT height, UINT depth, UINT levels,
                            DWORD usage, D3DPOOL pool, bool decodeBlocks) {
  destroy();
  GlFormat gl = glFormat(format);
  if (gl.internalFormat == 0 || gl.depth) return false;
  if (width == 0 || height == 0 || depth == 0) return false;
  UINT limit = target == GL_TEXTURE_3D ? kMaxVolumeExtent : kMaxSurfaceExtent;
  if (width > limit || height > limit || depth > limit) return false;
  if ((usage & D3DUSAGE_RENDERTARGET) && (!gl.colorRenderable || target == GL_TEXTURE_3D)) return false;
  // OpenGL has no block-compressed volumes.
  if (gl.compressed && target == GL_TEXTURE_3D) return false;
  UINT chain = fullChainLevels(width, height, target == GL_TEXTURE_3D ? depth : 1);
  if (levels == 0) levels = chain;
  if (levels > chain) return false;
  // The first factor is widened so that the product cannot wrap in 32 bits: 16384 x 16384 texels
  // of 16 bytes are 2^32 bytes, which would come out as 0. Smaller levels are not counted.
  unsigned long long level0 = static_cast<unsigned long long>(rowPitch(gl, width)) * rowCount(gl, height) *
                              (target == GL_TEXTURE_3D ? depth : 1) * (target == GL_TEXTURE_CUBE_MAP ? 6 : 1);
  if (level0 > kMaxSurfaceBytes) return false;

  target_ = target;
  format_ = format;
  gl_ = gl;
  width_ = width;
  height_ = height;
  depth_ = target == GL_TEXTURE_3D ? depth : 1;
  levels_ = levels;
  faces_ = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
  usage_ = usage;
  pool_ = pool;
  // Decoded, a level takes four bytes a texel: past the surface limit the
  // blocks are kept as they are.
  decoded_ = decodeBlocks && gl.compressed && isBlockFormat(format) &&
             static_cast<unsigned long long>(width) * height * 4 * faces_ <= kMaxSurfaceBytes;
  entries_.clear();
  entries_.resize(static_cast<std::size_t>(faces_) * levels_);

  glCreateTextures(target, 1, &name_);
  id_ = ++lastId;
  const GLenum stored = decoded_ ? GL_RGBA8 : gl_.internalFormat;
  if (target == GL_TEXTURE_3D) glTextureStorage3D(name_, levels_, stored, width_, height_, depth_);
  else glTextureStorage2D(name_, levels_, stored, width_, height_);
  glTextureParameteri(name_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
  if (!gl_.compressed) glTextureParameteriv(name_, GL_TEXTURE_SWIZZLE_RGBA, gl_.swizzle);
  return true;
}

void TextureStorage::destroy() {
  if (name_ != 0) glDeleteTextures(1, &name_);
  name_ = 0;
  id_ = 0;
  entries_.clear();
}

TextureStorage::Level* TextureStorage::levelEntry(UINT face, UINT level) {
  if (face >= faces_ || level >= levels_) return nullptr;
  // Entries lie face by face: in a cube with 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7.
  return &entries_[static_cast<std::size_t>(face) * levels_ + level];
}

std::size_t TextureStorage::levelBytes(UINT level) const {
  return static_cast<std::size_t>(rowPitch(gl_, levelWidth(level))) * rowCount(gl_, levelHeight(level)) *
         levelDepth(level);
}

HRESULT TextureStorage::lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, LockedLevel& out) {
  Level* entry = levelEntry(face, level);
  if (entry == nullptr) return invalidCall(Invalid::OutOfRange);
  if (entry->locked) return invalidCall(Invalid::LockOrder);
  if (isRenderTarget()) return invalidCall(Invalid::WrongKind);
  UINT w = levelWidth(level), h = levelHeight(level), d = levelDepth(level);
  UINT left = 0, top = 0, front = 0;
  if (box != nullptr) {
    if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back || box->Right > w ||
        box->Bottom > h || box->Back > d)
      return invalidCall(Invalid::BadDescription);
    // Left and top are tested at once: 4 | 6 is 6, and 6 & 3 is 2, so that box is refused. Right
    // and bottom are not tested, as a level's edge need not fall on a multiple of four.
    if (gl_.compressed && ((box->Left | box->Top) & 3) != 0) return invalidCall(Invalid::BadDescription);
    left = box->Left;
    top = box->Top;
    front = box->Front;
  }
  // The copy outlives the lock because unlock uploads the whole level: a later lock of a small box
  // must still find the other texels in it.
  if (!entry->copy) {
    std::size_t bytes = levelBytes(level);
    // Zeroed, as a new level reads.
    entry->copy.reset(static_cast<BYTE*>(std::calloc(bytes, 1)));
    if (!entry->copy) return E_OUTOFMEMORY;
  }
  // Both pitches are those of the whole level, even for a box, since the pointer leads into the
  // full copy. With blocks of 8 bytes and a pitch of 128, left 8 and top 4 give an offset of 1 *
  // 128 + 2 * 8 = 144.
  UINT pitch = rowPitch(gl_, w);
  UINT slice = pitch * rowCount(gl_, h);
  std::size_t offset = static_cast<std::size_t>(front) * slice;
  if (gl_.compressed)
    offset += static_cast<std::size_t>(top / 4) * pitch + static_cast<std::size_t>(left / 4) * gl_.bytesPerUnit;
  else offset += static_cast<std::size_t>(top) * pitch + static_cast<std::size_t>(left) * gl_.bytesPerUnit;
  entry->locked = true;
  entry->flags = flags;
  out.bits = entry->copy.get() + offset;
  out.rowPitch = static_cast<INT>(pitch);
  out.slicePitch = static_cast<INT>(slice);
  return D3D_OK;
}

HRESULT TextureStorage::unlock(UINT face, UINT level) {
  Level* entry = levelEntry(face, level);
  if (entry == nullptr) return invalidCall(Invalid::OutOfRange);
  if (!entry->locked) return invalidCall(Invalid::LockOrder);
  entry->locked = false;
  if ((entry->flags & D3DLOCK_READONLY) == 0) upload(face, level, entry->copy.get());
  return D3D_OK;
}

void TextureStorage::upload(UINT face, UINT level, const BYTE* data) {
  GLsizei w = static_cast<GLsizei>(levelWidth(level));
  GLsizei h = static_cast<GLsizei>(levelHeight(level));
  GLsizei d = static_cast<GLsizei>(levelDepth(level));
  GLint l = static_cast<GLint>(level);
  // OpenGL's direct-state calls address a cube face as a layer, so face 4 is written at z offset 4
  // with a depth of 1; a volume is written in full from slice 0.
  const GLint zOffset = target_ == GL_TEXTURE_3D ? 0 : static_cast<GLint>(face);
  if (decoded_) {
    // Block textures are never volumes. Without the memory to decode it,
    // the level keeps what it had.
    std::unique_ptr<BYTE[]> texels(new (std::nothrow) BYTE[static_cast<std::size_t>(w) * h * 4]);
    if (!texels) return;
    decodeBlockLevel(format_, data, levelWidth(level), levelHeight(level), texels.get());
    if (target_ == GL_TEXTURE_2D)
      glTextureSubImage2D(name_, l, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
    else glTextureSubImage3D(name_, l, 0, 0, zOffset, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.get());
    return;
  }
  if (gl_.compressed) {
    GLsizei bytes = static_cast<GLsizei>(levelBytes(level));
    if (target_ == GL_TEXTURE_2D)
      glCompressedTextureSubImage2D(name_, l, 0, 0, w, h, gl_.internalFormat, bytes, data);
    else glCompressedTextureSubImage3D(name_, l, 0, 0, zOffset, w, h, d, gl_.internalFormat, bytes, data);
    return;
  }
  // The rows are read by the context's pixel unpack settings, and data counts as a client pointer
  // only while no pixel unpack buffer is bound.
  if (target_ == GL_TEXTURE_2D) glTextureSubImage2D(name_, l, 0, 0, w, h, gl_.format, gl_.type, data);
  else glTextureSubImage3D(name_, l, 0, 0, zOffset, w, h, d, gl_.format, gl_.type, data);
}

}  // namespace d3d9gl
