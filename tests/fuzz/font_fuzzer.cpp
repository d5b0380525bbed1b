// The .font reader and the width measure on arbitrary bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps fuzzers running side by side from overwriting each other's file.
  static const std::string path = "/tmp/font_fuzzer." + std::to_string(getpid()) + ".font";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
  BitmapFont font;
  if (font.load(path.c_str())) {
    char text[257];
    // Gives the values 1 to 255 and, at c = 255, a wrap to NUL, so the text holds each non-zero
    // byte once. The 300 below exceeds its length.
    for (int c = 0; c < 256; c++) text[c] = static_cast<char>(c + 1);
    text[256] = '\0';
    volatile float width = font.getTextWidth(text, -1) + font.getTextWidth(text, 300);
    (void)width;
  }
  std::remove(path.c_str());
  return 0;
}
