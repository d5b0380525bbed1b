/*
 * Turns a string into textured quads, one draw call each, with a pen that starts at the given
 * corner and moves right by each glyph's width. The transforms and vertex format are set once
 * before the loop, since all the quads share them. Texture, shader and blending are not set here,
 * so the caller's state applies.
 */
#include "render/text_drawing.h"

#include "platform/d3dx9/d3dx9.h"

namespace {

// A colour channel's byte; values outside 0..1 (and NaN) are held to the
// byte's range instead of spilling into the neighbouring channel.
DWORD channelByte(float value) {
  // NaN fails every comparison, so the negated test catches it, where a plain value <= 0 would let
  // it reach the cast.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<DWORD>(value * 255.0f);
}

}  // namespace

DWORD textColor(float red, float green, float blue) {
  return (channelByte(red) << 16) | (channelByte(green) << 8) | channelByte(blue);
}

void drawTextQuads(IDirect3DDevice9* device, const BitmapFont& font, const char* text, float x, float y,
                   float charWidth, float charHeight, float red, float green, float blue) {
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_VIEW, &identity);
  D3DXMATRIX projection;
  // Top is 0 and bottom is 1, which turns the y axis downwards.
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
  D3DMATRIX deviceProjection;
  for (int i = 0; i < 16; i++) deviceProjection.m[i / 4][i % 4] = projection.m[i / 4][i % 4];
  device->SetTransform(D3DTS_PROJECTION, &deviceProjection);
  device->SetFVF(kTextVertexFormat);

  DWORD color = textColor(red, green, blue);
  float cx = x;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c == '\n') {
      y += charHeight;
      cx = x;
      continue;
    }
    Glyph g = font.getGlyph(*c);
    // The advance scales with the glyph: relativeWidth 0.5 and charWidth 0.02 move the pen by
    // 0.01.
    float x1 = cx + g.relativeWidth * charWidth;
    // Every character is its own draw, a zero-width one included.
    TextVertex quad[4] = {
        {cx, y, 0.0f, color, g.texLeft, g.texTop},
        {x1, y, 0.0f, color, g.texRight, g.texTop},
        {x1, y + charHeight, 0.0f, color, g.texRight, g.texBottom},
        {cx, y + charHeight, 0.0f, color, g.texLeft, g.texBottom},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TextVertex));
    cx = x1;
  }
}
