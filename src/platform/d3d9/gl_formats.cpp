/*
 * Maps Direct3D 9 formats to OpenGL storage and computes the sizes of mip levels in client memory.
 * glFormat picks one of three builders, for colour, block-compressed or depth formats, and hands
 * back a GlFormat by value. rowPitch and rowCount then work from that description, so a wrong
 * bytesPerUnit or compressed flag in the table would misplace every row of a level. Nothing here
 * calls OpenGL or keeps state.
 */
#include "platform/d3d9/gl_formats.h"

namespace d3d9gl {
namespace {

constexpr GLint kOne = GL_ONE;
constexpr GLint kZero = GL_ZERO;

// r, g, b and a say which stored channel, or constant, a shader sees in each position. Every
// format built here is marked colour-renderable.
GlFormat color(GLenum internal, GLenum format, GLenum type, int bytes, GLint r, GLint g, GLint b, GLint a) {
  GlFormat f;
  f.internalFormat = internal;
  f.format = format;
  f.type = type;
  f.swizzle[0] = r;
  f.swizzle[1] = g;
  f.swizzle[2] = b;
  f.swizzle[3] = a;
  f.bytesPerUnit = bytes;
  f.colorRenderable = true;
  return f;
}

// The client format and type stay 0, as compressed uploads don't use them, and bytesPerUnit counts
// a whole 4x4 block.
GlFormat compressedFormat(GLenum internal, int blockBytes) {
  GlFormat f;
  f.internalFormat = internal;
  f.bytesPerUnit = blockBytes;
  f.compressed = true;
  return f;
}

// bytesPerUnit stays 0, so rowPitch gives 0 for depth formats.
GlFormat depthFormat(GLenum internal, bool stencil) {
  GlFormat f;
  f.internalFormat = internal;
  f.depth = true;
  f.stencil = stencil;
  return f;
}

}  // namespace

GlFormat glFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return color(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X8R8G8B8:
      // Same storage as above, but alpha reads as 1 whatever the unused byte holds.
      return color(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, GL_RED, GL_GREEN, GL_BLUE, kOne);
    case D3DFMT_A8B8G8R8:
      return color(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_X8B8G8R8:
      return color(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, GL_RED, GL_GREEN, GL_BLUE, kOne);
    case D3DFMT_R5G6B5:
      return color(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, GL_RED, GL_GREEN, GL_BLUE, kOne);
    case D3DFMT_X1R5G5B5:
      // The REV type puts the first component, blue, in the lowest bits, which matches Direct3D's
      // layout with alpha at the top.
      return color(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, GL_RED, GL_GREEN, GL_BLUE, kOne);
    case D3DFMT_A1R5G5B5:
      return color(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_A4R4G4B4:
      return color(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    // Luminance is kept in red and repeated to all three colours.
    case D3DFMT_L8:
      return color(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, GL_RED, GL_RED, GL_RED, kOne);
    // The single channel is alpha, so it is stored in red and the colours read as 0.
    case D3DFMT_A8:
      return color(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, kZero, kZero, kZero, GL_RED);
    case D3DFMT_A8L8:
      return color(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, GL_RED, GL_RED, GL_RED, GL_GREEN);
    case D3DFMT_L16:
      return color(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2, GL_RED, GL_RED, GL_RED, kOne);
    case D3DFMT_G16R16:
      return color(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, GL_RED, GL_GREEN, kOne, kOne);
    case D3DFMT_A16B16G16R16:
      return color(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_R16F:
      return color(GL_R16F, GL_RED, GL_HALF_FLOAT, 2, GL_RED, kOne, kOne, kOne);
    case D3DFMT_G16R16F:
      return color(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, GL_RED, GL_GREEN, kOne, kOne);
    case D3DFMT_A16B16G16R16F:
      return color(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_R32F:
      return color(GL_R32F, GL_RED, GL_FLOAT, 4, GL_RED, kOne, kOne, kOne);
    case D3DFMT_G32R32F:
      return color(GL_RG32F, GL_RG, GL_FLOAT, 8, GL_RED, GL_GREEN, kOne, kOne);
    case D3DFMT_A32B32G32R32F:
      return color(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA);
    case D3DFMT_DXT1:
      return compressedFormat(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8);
    // DXT2 and DXT4 differ from DXT3 and DXT5 only in premultiplied alpha, not in block layout, so
    // each pair shares a format.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
      return compressedFormat(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16);
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return compressedFormat(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16);
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      return depthFormat(GL_DEPTH_COMPONENT16, false);
    case D3DFMT_D24X8:
      return depthFormat(GL_DEPTH_COMPONENT24, false);
    case D3DFMT_D24S8:
      return depthFormat(GL_DEPTH24_STENCIL8, true);
    case D3DFMT_D32:
      return depthFormat(GL_DEPTH_COMPONENT32, false);
    case D3DFMT_D32F_LOCKABLE:
      return depthFormat(GL_DEPTH_COMPONENT32F, false);
    default:
      // The default internalFormat of 0 tells callers the format is unsupported.
      return GlFormat{};
  }
}

// Partial blocks count as whole ones: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes.
UINT rowPitch(const GlFormat& format, UINT width) {
  if (format.compressed) return ((width + 3) / 4) * format.bytesPerUnit;
  return width * format.bytesPerUnit;
}

UINT rowCount(const GlFormat& format, UINT height) { return format.compressed ? (height + 3) / 4 : height; }

// Halves the largest side until it reaches 1: 256x64x1 gives 9 levels, and 5x5x1 gives 3 (5, 2,
// 1). A size of 0 still gives 1.
UINT fullChainLevels(UINT width, UINT height, UINT depth) {
  UINT largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  UINT levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace d3d9gl
