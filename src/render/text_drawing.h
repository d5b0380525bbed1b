// Text as one textured quad per character, drawn with the fixed-function
// pipeline in a screen space where the client area spans 0 to 1 in both
// directions (y growing downwards).
#pragma once

#include "platform/d3d9/d3d9.h"
#include "framework/bitmap_font.h"

// The vertex of a text quad (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct TextVertex {
  float x, y, z;
  DWORD color;  // 0x00RRGGBB: the vertex alpha is not used
  float u, v;
};
static_assert(sizeof(TextVertex) == 24, "a text vertex is 24 bytes");

constexpr DWORD kTextVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The vertex colour of red, green and blue in 0..1: each byte is the value
// times 255 truncated, the alpha byte 0.
DWORD textColor(float red, float green, float blue);

// Draws text with its top-left corner at (x, y); a line feed moves down by
// charHeight and back to x. Sets the view and projection transforms and the
// vertex format, and leaves them set.
void drawTextQuads(IDirect3DDevice9* device, const BitmapFont& font, const char* text, float x, float y,
                   float charWidth, float charHeight, float red, float green, float blue);
