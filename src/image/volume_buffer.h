// VolumeBuffer: a 3D image made of slices, with its mip chain in one C-heap
// block; each level is slice after slice, each slice laid out like a 2D
// level. Same ownership rules as ImageBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/pixel_format.h"

class VolumeBuffer {
 public:
  static constexpr int kAllLevels = 2147483647;

  VolumeBuffer() = default;
  VolumeBuffer(const VolumeBuffer&) = delete;
  VolumeBuffer& operator=(const VolumeBuffer&) = delete;
  ~VolumeBuffer();

  void release();
  int setPixels(unsigned char* pixels, int width, int height, int depth, int format, bool ownsPixels,
                bool wantMipmaps);

  int getWidth(int level) const;
  int getHeight(int level) const;
  int getDepth(int level) const;
  int getMipLevelCount() const { return mipLevelCount; }
  int getFullMipLevelCount() const;
  // Bytes of a run of levels, in size_t: a volume may pass 2 GiB.
  std::size_t getDataSize(int firstLevel, int levelCount, int format = FORMAT_NONE) const;
  unsigned char* getLevelPixels(int level) const;

  // DDS volume files (dds_volume.cpp). The reader validates the file and
  // returns false for anything damaged, leaving the volume empty. The
  // writer refuses (errno EFBIG, no file made) a volume of more texel bytes
  // than the reader takes, kMaxBlockBytes.
  bool loadDDS(const char* path);
  bool saveDDS(const char* path);

  bool buildMipmaps();

  unsigned char* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t mipLevelCount = 0;
  int32_t format = FORMAT_NONE;
  bool ownsPixels = true;
};
