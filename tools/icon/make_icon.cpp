// make_icon PICTURE.png LEFT TOP SIZE OUT_SIZE OUT.png
// The program's icon for the desktop's menus: a square of the demo's own
// picture (the README's screenshot), averaged down to OUT_SIZE pixels.
#include <cstdio>
#include <cstring>

#include "image/image_buffer.h"
#include "image/pixel_format.h"
#include "tools/common/option_numbers.h"
#include "tools/common/png_output.h"
#include "tools/icon/square_average.h"

int main(int argc, char** argv) {
  int left = 0, top = 0, size = 0, outSize = 0;
  // Exit status 2 marks a bad command line, 1 a failure of the work itself. The 65535 caps also
  // hold left + size and top + size to at most 131070, so the sums further down cannot overflow an
  // int.
  if (argc != 7 || !parseIntOption(argv[2], 0, 65535, left) || !parseIntOption(argv[3], 0, 65535, top) ||
      !parseIntOption(argv[4], 1, 65535, size) || !parseIntOption(argv[5], 1, 4096, outSize)) {
    std::fprintf(stderr, "usage: make_icon PICTURE.png LEFT TOP SIZE OUT_SIZE OUT.png\n");
    return 2;
  }
  ImageBuffer image;
  if (!image.loadPNG(argv[1], true, false)) {
    std::fprintf(stderr, "make_icon: cannot read \"%s\"\n", argv[1]);
    return 1;
  }
  const int format = image.format;
  if (format != FORMAT_RGB8 && format != FORMAT_RGBA8) {
    std::fprintf(stderr, "make_icon: \"%s\" is not an 8-bit colour picture\n", argv[1]);
    return 1;
  }
  Picture picture;
  picture.width = image.getWidth(0);
  picture.height = image.getHeight(0);
  picture.channels = channelCount(format);
  // averageSquare only asserts this, so in a build with NDEBUG the test here is what keeps its
  // reads inside the picture. The square may touch the far edge: in a picture 800 pixels wide,
  // left 600 with size 200 passes (800), and left 601 is refused (801).
  if (left + size > picture.width || top + size > picture.height) {
    std::fprintf(stderr, "make_icon: the square %d,%d %dx%d leaves the %dx%d picture\n", left, top, size, size,
                 picture.width, picture.height);
    return 1;
  }
  const unsigned char* pixels = image.pixels;  // the reader leaves the level count 0
  // The size_t comes first so that the whole product is computed in size_t rather than int.
  picture.pixels.assign(pixels, pixels + size_t(picture.width) * picture.height * picture.channels);
  const Picture icon = averageSquare(picture, left, top, size, outSize);
  if (!writePng(argv[6], icon.pixels, icon.width, icon.height, icon.channels)) {
    std::fprintf(stderr, "make_icon: cannot write \"%s\"\n", argv[6]);
    return 1;
  }
  return 0;
}
