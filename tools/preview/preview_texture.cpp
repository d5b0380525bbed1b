// preview_texture IN.dds|IN.png OUT.png
// Decodes a texture as the demo reads it (level 0; DXT1 blocks decompressed,
// alpha laid over dark grey) and writes it as an RGB PNG for viewing.
#include <squish.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/image_buffer.h"
#include "image/pixel_format.h"
#include "tools/common/png_output.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_texture IN.dds|IN.png OUT.png\n");
    return 2;
  }
  ImageBuffer image;
  if (!image.load(argv[1], ORDER_RGB, MIPMAPS_NONE)) {
    std::fprintf(stderr, "preview_texture: cannot read \"%s\"\n", argv[1]);
    return 1;
  }
  const int w = image.getWidth(0), h = image.getHeight(0);
  // Alpha starts at 255 because the I8 and RGB8 cases write only the three colour bytes; the blend
  // further down then leaves their pixels unchanged.
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
  const unsigned char* p = image.getLevelPixels(0);
  switch (image.format) {
    case FORMAT_DXT1:
      squish::DecompressImage(rgba.data(), w, h, p, squish::kDxt1);
      break;
    case FORMAT_I8:
      for (size_t i = 0; i < size_t(w) * h; ++i) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = p[i];
      break;
    case FORMAT_RGB8:
      for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) rgba[4 * i + c] = p[3 * i + c];
      break;
    case FORMAT_RGBA8:
      for (size_t i = 0; i < size_t(w) * h * 4; ++i) rgba[i] = p[i];
      break;
    // Any other format ends with status 1 before the output is written, so no PNG is produced from
    // undecoded pixels.
    default:
      std::fprintf(stderr, "preview_texture: format %d is not shown\n", image.format);
      return 1;
  }
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    int a = rgba[4 * i + 3];
    // Blends over grey 48 in integers: colour 200 with alpha 128 gives (25600 + 6096) / 255 = 124,
    // alpha 0 gives 48 and alpha 255 the colour itself. The two weights add up to 255, so the
    // result fits a byte.
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = uint8_t((rgba[4 * i + c] * a + 48 * (255 - a)) / 255);
  }
  if (!writePng(argv[2], rgb, w, h, 3)) {
    std::fprintf(stderr, "preview_texture: cannot write \"%s\"\n", argv[2]);
    return 1;
  }
  return 0;
}
