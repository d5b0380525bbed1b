/*
 * Keeps the level 0 sizes, format and ownership of one volume block, and works out level extents,
 * byte counts and level addresses from them on each call through mip_chain.h.
 */
#include "image/volume_buffer.h"

#include <cstdlib>

#include "image/mip_chain.h"

VolumeBuffer::~VolumeBuffer() {
  if (ownsPixels) free(pixels);
}

void VolumeBuffer::release() {
  if (pixels && ownsPixels) free(pixels);
  pixels = nullptr;
  // Empty counts as owning; the destructor then frees a null pointer, which does nothing.
  ownsPixels = true;
}

int VolumeBuffer::setPixels(unsigned char* newPixels, int newWidth, int newHeight, int newDepth, int newFormat,
                            bool owns, bool wantMipmaps) {
  // Runs before newPixels is stored, so newPixels must not be the block owned until now.
  release();
  pixels = newPixels;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  format = newFormat;
  ownsPixels = owns;
  mipLevelCount = wantMipmaps ? getFullMipLevelCount() : 1;
  return mipLevelCount;
}

int VolumeBuffer::getWidth(int level) const { return mipExtent(width, level); }

int VolumeBuffer::getHeight(int level) const { return mipExtent(height, level); }

int VolumeBuffer::getDepth(int level) const { return mipExtent(depth, level); }

int VolumeBuffer::getFullMipLevelCount() const { return fullMipLevelCount(width, height, depth); }

std::size_t VolumeBuffer::getDataSize(int firstLevel, int levelCount, int dataFormat) const {
  return std::size_t(mipRunBytes(width, height, depth, firstLevel, levelCount,
                                 dataFormat == FORMAT_NONE ? format : dataFormat));
}

unsigned char* VolumeBuffer::getLevelPixels(int level) const {
  if (level >= mipLevelCount) return nullptr;
  // Level 2 starts after the bytes of levels 0 and 1.
  return pixels + getDataSize(0, level);
}
