// The texels of a level of DXT blocks, as a device samples them. A driver
// that renders in software decodes a block at every fetch of one of its
// texels; the device can decode each level once at upload instead and keep
// it as 8-bit RGBA (d3d9.h, d3d9SetBlockTextureStorage).
#pragma once

#include <cstddef>

#include "platform/d3d9/d3d9_types.h"

namespace d3d9gl {

// True for DXT1 to DXT5 (DXT2 and DXT4 decode as DXT3 and DXT5: the
// premultiplication is the program's business).
bool isBlockFormat(D3DFORMAT format);

// Decodes a width x height level of `format` blocks (rows of 4x4 blocks,
// tightly packed; a level smaller than 4 texels a side still takes whole
// blocks) into width x height texels of R, G, B, A bytes, row after row
// from the top.
void decodeBlockLevel(D3DFORMAT format, const BYTE* blocks, UINT width, UINT height, BYTE* rgba);

}  // namespace d3d9gl
