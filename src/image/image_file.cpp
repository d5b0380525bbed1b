// Loading and saving 2D images by the extension of the file name.
#include <strings.h>

#include <bit>
#include <cstring>

#include "image/image_buffer.h"
#include "image/image_file.h"

int nearestPowerOfTwo(int n) {
  if (n <= 1) return 1;
  const int k = std::bit_width(unsigned(n)) - 1;
  const bool roundUp = (n >> (k - 1)) & 1;
  if (roundUp && k == 30) return 1 << 30;  // 2^31 is no int: the largest power that is
  return 1 << (roundUp ? k + 1 : k);
}

bool ImageBuffer::load(const char* path, bool rgbOrder, int mipmapMode) {
  const char* extension = strrchr(path, '.');
  clear();  // first, so a failed load never keeps the previous picture
  if (!extension) return false;
  const bool wantMipmaps = mipmapMode > MIPMAPS_NONE;
  bool loaded;
  if (strcasecmp(extension, ".dds") == 0) loaded = loadDDS(path, rgbOrder, wantMipmaps);
  else if (strcasecmp(extension, ".png") == 0) loaded = loadPNG(path, rgbOrder, wantMipmaps);
  else if (strcasecmp(extension, ".tga") == 0) loaded = loadTGA(path, rgbOrder, wantMipmaps);
  else return false;
  if (!loaded) return false;

  if (mipmapMode <= MIPMAPS_NONE) {
    mipLevelCount = 1;
    return true;
  }
  const int powerWidth = nearestPowerOfTwo(width), powerHeight = nearestPowerOfTwo(height);
  // Formats that resize refuses keep their size.
  if (powerWidth != width || powerHeight != height) resize(powerWidth, powerHeight, RESIZE_BILINEAR);
  if (mipLevelCount == 0) mipLevelCount = getFullMipLevelCount();
  if (mipmapMode == MIPMAPS_BUILD) buildMipmaps();
  return true;
}

bool ImageBuffer::save(const char* path, bool rgbOrder) {
  const char* extension = strrchr(path, '.');
  if (!extension) return false;
  if (strcasecmp(extension, ".dds") == 0) return saveDDS(path, rgbOrder);
  if (strcasecmp(extension, ".png") == 0) return savePNG(path, rgbOrder);
  if (strcasecmp(extension, ".tga") == 0) return saveTGA(path, rgbOrder);
  return false;
}
