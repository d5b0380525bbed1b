// One OpenGL texture with Direct3D 9 levels and faces, and the CPU copies
// that locks hand out.
#pragma once

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3d9/gl_formats.h"

namespace d3d9gl {

// The largest 2D surface the device makes: OpenGL 4.5 guarantees 16384
// texels a side for textures, renderbuffers and framebuffers. Larger ones,
// and any of more than a gigabyte, are refused rather than left to fail
// inside the driver.
constexpr UINT kMaxSurfaceExtent = 16384;
constexpr unsigned long long kMaxSurfaceBytes = 1ull << 30;

// True when a width x height surface of bytesPerTexel is within both
// limits (and not empty).
inline bool surfaceFits(UINT width, UINT height, unsigned long long bytesPerTexel) {
  return width > 0 && height > 0 && width <= kMaxSurfaceExtent && height <= kMaxSurfaceExtent &&
         static_cast<unsigned long long>(width) * height * bytesPerTexel <= kMaxSurfaceBytes;
}

struct LockedLevel {
  BYTE* bits = nullptr;
  INT rowPitch = 0;
  INT slicePitch = 0;
};

class TextureStorage {
 public:
  TextureStorage() = default;
  TextureStorage(const TextureStorage&) = delete;
  TextureStorage& operator=(const TextureStorage&) = delete;
  ~TextureStorage() { destroy(); }

  // target is GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP or GL_TEXTURE_3D; levels 0
  // means a full chain. False when the format or sizes are not supported.
  // With decodeBlocks, a DXT texture is kept decoded as 8-bit RGBA; its
  // locks still hand out blocks.
  bool create(GLenum target, D3DFORMAT format, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
              D3DPOOL pool, bool decodeBlocks = false);
  void destroy();

  // Hands out the CPU copy of a level; box is in texels (null: the whole
  // level) and must lie inside it, on 4x4 block edges for compressed formats.
  HRESULT lock(UINT face, UINT level, const D3DBOX* box, DWORD flags, LockedLevel& out);
  // Uploads the level unless it was locked read-only.
  HRESULT unlock(UINT face, UINT level);

  UINT levelWidth(UINT level) const { return levelExtent(width_, level); }
  UINT levelHeight(UINT level) const { return levelExtent(height_, level); }
  UINT levelDepth(UINT level) const { return target_ == GL_TEXTURE_3D ? levelExtent(depth_, level) : 1; }

  GLuint name() const { return name_; }
  // Unique for every texture ever created, unlike OpenGL's names, which
  // are reused.
  unsigned long long id() const { return id_; }
  GLenum target() const { return target_; }
  D3DFORMAT format() const { return format_; }
  const GlFormat& gl() const { return gl_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  UINT depth() const { return depth_; }
  UINT levels() const { return levels_; }
  UINT faces() const { return faces_; }
  DWORD usage() const { return usage_; }
  D3DPOOL pool() const { return pool_; }
  bool isRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
  // True when a DXT texture is kept decoded.
  bool decoded() const { return decoded_; }

 private:
  // calloc's memory: a large level's comes zeroed from the system, with no
  // pass over it before the caller writes it.
  struct FreeBytes {
    void operator()(BYTE* bytes) const { std::free(bytes); }
  };
  struct Level {
    std::unique_ptr<BYTE[], FreeBytes> copy;
    bool locked = false;
    DWORD flags = 0;
  };
  Level* levelEntry(UINT face, UINT level);
  std::size_t levelBytes(UINT level) const;
  void upload(UINT face, UINT level, const BYTE* data);

  GLuint name_ = 0;
  unsigned long long id_ = 0;
  GLenum target_ = 0;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  GlFormat gl_{};
  UINT width_ = 0, height_ = 0, depth_ = 0, levels_ = 0, faces_ = 0;
  DWORD usage_ = 0;
  D3DPOOL pool_ = D3DPOOL_MANAGED;
  bool decoded_ = false;
  std::vector<Level> entries_;
};

}  // namespace d3d9gl
