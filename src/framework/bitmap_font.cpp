// The .font file: a 4-byte header word (ignored), then 256 glyph records of
// five little-endian 32-bit floats each.
#include "framework/bitmap_font.h"

#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "glyph records are read straight into memory");

bool BitmapFont::load(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char header[4];
  size_t headerBytes = std::fread(header, 1, sizeof(header), file);
  Glyph read[256];
  size_t records = 0;
  if (headerBytes == sizeof(header)) records = std::fread(read, sizeof(Glyph), 256, file);
  std::fclose(file);
  // A short file fills only the records it holds completely; the rest keep
  // what they had.
  std::memcpy(glyphs, read, records * sizeof(Glyph));
  return true;
}

float BitmapFont::getTextWidth(const char* text, int length) const {
  float width = 0.0f;
  // The terminator ends the text even when length asks for more.
  for (int i = 0; (length < 0 || i < length) && text[i] != '\0'; i++) {
    width += getGlyph(text[i]).relativeWidth;
  }
  return width;
}
