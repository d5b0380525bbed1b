/*
 * Ownership of the pixel block and addressing inside it. setPixels swaps in a new block and
 * derives the level count from its sizes, and the queries turn a level number into an extent or a
 * byte offset.
 */
#include "image/image_buffer.h"

#include <cstdlib>

#include "image/mip_chain.h"

ImageBuffer::~ImageBuffer() {
  if (ownsPixels) free(pixels);
}

void ImageBuffer::release() {
  if (pixels && ownsPixels) free(pixels);
  pixels = nullptr;
  ownsPixels = true;
}

void ImageBuffer::clear() {
  release();
  width = height = mipLevelCount = 0;
  format = FORMAT_NONE;
}

int ImageBuffer::setPixels(unsigned char* newPixels, int newWidth, int newHeight, int newFormat, bool owns,
                           bool wantMipmaps) {
  // Comes first because it frees the old block when owned and resets ownsPixels, which is then set
  // from owns.
  release();
  pixels = newPixels;
  width = newWidth;
  height = newHeight;
  format = newFormat;
  ownsPixels = owns;
  // Counts from the sizes just stored: 8x4 gives 4 levels.
  mipLevelCount = wantMipmaps ? getFullMipLevelCount() : 1;
  return mipLevelCount;
}

int ImageBuffer::getWidth(int level) const { return mipExtent(width, level); }

int ImageBuffer::getHeight(int level) const { return mipExtent(height, level); }

int ImageBuffer::getFullMipLevelCount() const { return fullMipLevelCount(width, height, 0); }

std::size_t ImageBuffer::getDataSize(int firstLevel, int levelCount, int dataFormat) const {
  return std::size_t(
      mipRunBytes(width, height, 1, firstLevel, levelCount, dataFormat == FORMAT_NONE ? format : dataFormat));
}

std::size_t ImageBuffer::getPixelCount(int firstLevel, int levelCount) const {
  return std::size_t(mipRunPixels(width, height, 1, firstLevel, levelCount));
}

unsigned char* ImageBuffer::getLevelPixels(int level) const {
  if (level >= mipLevelCount) return nullptr;
  // The levels before this one give its offset: in a 4x4 FORMAT_RGB8 image level 2 starts at 48 +
  // 12 = 60.
  return pixels + getDataSize(0, level);
}
