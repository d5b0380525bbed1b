/*
 * Hands a copy of the pixels to an ImageBuffer and saves that as a PNG by way of a temporary file.
 */
#include "tools/common/png_output.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "image/image_buffer.h"
#include "tools/common/file_output.h"

bool writePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height, int channels) {
  // The buffer must match the stated size exactly: 2 x 2 pixels of RGB are 12 bytes.
  assert(pixels.size() == size_t(width) * height * channels);
  int format = channels == 1 ? FORMAT_I8 : channels == 3 ? FORMAT_RGB8 : FORMAT_RGBA8;
  auto* block = static_cast<unsigned char*>(std::malloc(pixels.size()));
  if (!block) return false;
  std::memcpy(block, pixels.data(), pixels.size());
  ImageBuffer image;
  image.setPixels(block, width, height, format, true, false);
  return writeThroughTemporary(path, [&](const char* temporary) { return image.savePNG(temporary, true); });
}
