// The bitmap font: a table of 256 glyph rectangles in a font texture, with
// each character's width relative to the caller's character width.
#pragma once

#include <string>

#include "framework/render_handles.h"

struct Glyph {
  float texLeft;
  float texTop;
  float texRight;
  float texBottom;
  float relativeWidth;  // 0 for a character the font does not contain
};
static_assert(sizeof(Glyph) == 20, "a glyph record is five 32-bit floats");

// Why the .font file at path cannot serve as a font (its size is not a
// header and 256 records, or a record holds no glyph rectangle of the font
// texture); empty when it can, or when it cannot be opened at all.
std::string fontFileDamage(const char* path);

struct BitmapFont {
  Glyph glyphs[256] = {};
  TextureHandle texture = TEXTURE_NONE;

  // Reads the glyph table of a .font file (a 4-byte header, then 256 records).
  bool load(const char* path);
  // The record of the low 8 bits of c.
  Glyph getGlyph(char c) const { return glyphs[static_cast<unsigned char>(c)]; }
  // Sum of the relative widths of the first length bytes; a negative length
  // measures the whole zero-terminated text.
  float getTextWidth(const char* text, int length) const;
};
