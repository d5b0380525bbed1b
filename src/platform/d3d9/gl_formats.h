// How each Direct3D 9 format is stored in OpenGL: internal format, the
// client-memory layout of a locked level, and the swizzle that gives the
// channels Direct3D's meaning (B, G, R, A byte order for the 8-bit colour
// formats, missing channels read as 1).
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9/d3d9_types.h"

namespace d3d9gl {

struct GlFormat {
  GLenum internalFormat = 0;  // 0: not supported
  GLenum format = 0;          // client layout of uncompressed data
  GLenum type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  int bytesPerUnit = 0;  // bytes per pixel, or per 4x4 block when compressed
  bool compressed = false;
  bool depth = false;
  bool stencil = false;
  bool colorRenderable = false;
};

// The OpenGL form of a format; internalFormat 0 when there is none.
GlFormat glFormat(D3DFORMAT format);

// Bytes between rows of a tightly packed level (a row of 4x4 blocks for
// compressed formats), and the number of such rows.
UINT rowPitch(const GlFormat& format, UINT width);
UINT rowCount(const GlFormat& format, UINT height);

// The size of a mip level: max(1, size >> level).
inline UINT levelExtent(UINT size, UINT level) {
  UINT s = level < 32 ? size >> level : 0;
  return s == 0 ? 1 : s;
}

// Levels of a full chain down to 1x1x1.
UINT fullChainLevels(UINT width, UINT height, UINT depth);

}  // namespace d3d9gl
