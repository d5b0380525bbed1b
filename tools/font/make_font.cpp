// make_font FONT.ttf OUT.font OUT.dds
// Bakes the bitmap font: the glyph table and its page, an uncompressed
// 32-bit DDS with the coverage in alpha.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"
#include "tools/common/file_output.h"
#include "tools/font/font_baker.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_font FONT.ttf OUT.font OUT.dds\n");
    return 2;
  }
  BakedFont font;
  if (!bakeFont(argv[1], font)) return 1;
  if (!writeFileAtomically(argv[2], encodeFontFile(font))) {
    std::fprintf(stderr, "make_font: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(font.rgba.size()));
  if (!block) return 1;
  std::memcpy(block, font.rgba.data(), font.rgba.size());
  ImageBuffer page;
  page.setPixels(block, BakedFont::kPageSize, BakedFont::kPageSize, FORMAT_RGBA8, true, false);
  if (!writeThroughTemporary(argv[3], [&](const char* temporary) { return page.saveDDS(temporary, true); })) {
    std::fprintf(stderr, "make_font: cannot write \"%s\"\n", argv[3]);
    return 1;
  }
  return 0;
}
