// The .font file: a 4-byte header word (ignored), then 256 glyph records of
// five little-endian 32-bit floats each.
#include "framework/bitmap_font.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "glyph records are read straight into memory");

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

std::string fontFileDamage(const char* path) {
  constexpr long kFileBytes = 4 + 256 * static_cast<long>(sizeof(Glyph));
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return std::string();
  Glyph read[256];
  unsigned char header[4];
  long bytes = static_cast<long>(std::fread(header, 1, sizeof(header), file));
  if (bytes == 4) bytes += static_cast<long>(std::fread(read, 1, sizeof(read), file));
  bool longer = bytes == kFileBytes && std::fgetc(file) != EOF;
  std::fclose(file);
  if (bytes != kFileBytes || longer) {
    return longer
               ? "it is longer than a font's " + std::to_string(kFileBytes) + " bytes"
               : "it holds " + std::to_string(bytes) + " of a font's " + std::to_string(kFileBytes) + " bytes";
  }
  // Texture coordinates lie on the texture; a width is a share of the
  // character width, at most a few of them.
  auto onTexture = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
  for (int code = 0; code < 256; code++) {
    const Glyph& g = read[code];
    bool whole = onTexture(g.texLeft) && onTexture(g.texTop) && onTexture(g.texRight) &&
                 onTexture(g.texBottom) && std::isfinite(g.relativeWidth) && g.relativeWidth >= 0.0f &&
                 g.relativeWidth <= 4.0f;
    if (!whole) return "glyph record " + std::to_string(code) + " is no rectangle of the font texture";
  }
  return std::string();
}

float BitmapFont::getTextWidth(const char* text, int length) const {
  float width = 0.0f;
  // The terminator ends the text even when length asks for more.
  for (int i = 0; (length < 0 || i < length) && text[i] != '\0'; i++) {
    width += getGlyph(text[i]).relativeWidth;
  }
  return width;
}
