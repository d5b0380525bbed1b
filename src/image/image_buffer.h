// ImageBuffer: a 2D image (or one cube face) with its whole mip chain in one
// C-heap block, level 0 first, rows top to bottom, no padding. The colour
// byte order (R,G,B or B,G,R) is not stored: every operation that cares
// takes it as the rgbOrder argument.
//
// The object is never copied. A block handed to setPixels must come from
// malloc/realloc, because the image frees or grows it with free/realloc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/pixel_format.h"

// The rgbOrder argument: colour bytes R, G, B(, A) in memory, or B, G, R(, A).
constexpr bool ORDER_RGB = true;
constexpr bool ORDER_BGR = false;

// What load does about the mip chain (an int argument: below 0 reads as
// MIPMAPS_NONE).
enum MipmapMode : int {
  MIPMAPS_NONE = 0,     // level 0 only
  MIPMAPS_RESERVE = 1,  // power-of-two size and room for the chain, filled by the caller
  MIPMAPS_BUILD = 2,    // power-of-two size and the chain built
};
#include "image/resize_filter.h"

class ImageBuffer {
 public:
  // Asks a run of levels for every level down to 1x1.
  static constexpr int kAllLevels = 2147483647;

  ImageBuffer() = default;
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;
  ~ImageBuffer();

  // Frees the block when owned; the sizes stay. Leaves ownsPixels true.
  void release();
  // release(), then all sizes and the format become 0.
  void clear();
  // Takes a block that already holds the levels; returns mipLevelCount.
  int setPixels(unsigned char* pixels, int width, int height, int format, bool ownsPixels, bool wantMipmaps);

  int getWidth(int level) const;
  int getHeight(int level) const;
  int getFullMipLevelCount() const;
  // Bytes of levelCount levels from firstLevel on; format 0 is the image's.
  // In size_t: an image built in memory may hold more than an int counts.
  std::size_t getDataSize(int firstLevel, int levelCount, int format = FORMAT_NONE) const;
  std::size_t getPixelCount(int firstLevel, int levelCount) const;
  // Start of a level, or null when level is not below mipLevelCount.
  unsigned char* getLevelPixels(int level) const;

  // DDS files (dds_image.cpp). The reader takes DXT1/3/5, 16-bit 5-6-5,
  // 24- and 32-bit files, and with wantMipmaps the levels the file holds
  // (never more than a full chain). The writer writes FORMAT_RGB8,
  // FORMAT_RGBA8 and FORMAT_RGB565 as RGB files and the DXT formats with
  // their FourCC, every level of the image.
  bool loadDDS(const char* path, bool rgbOrder, bool wantMipmaps);
  bool saveDDS(const char* path, bool rgbOrder);
  // PNG files (png_image.cpp) and TGA files (tga_image.cpp). The readers
  // leave mipLevelCount 0 and reserve the whole chain when wantMipmaps.
  // PNG gray with alpha (or gray with a transparent value) reads as
  // FORMAT_RGBA8 with R = G = B.
  bool loadPNG(const char* path, bool rgbOrder, bool wantMipmaps);
  // As loadPNG, but the samples as the file stores them, for data such as
  // heights: a 16-bit file keeps its 16 bits (FORMAT_I16, FORMAT_RGB16 or
  // FORMAT_RGBA16, gray with alpha widened as in 8 bits, little-endian
  // words), and no bKGD background is composited and no gAMA gamma applied.
  // Other files of 8 bits or fewer read as loadPNG reads them.
  bool loadPNGFullDepth(const char* path, bool rgbOrder, bool wantMipmaps);
  bool savePNG(const char* path, bool rgbOrder);
  bool loadTGA(const char* path, bool rgbOrder, bool wantMipmaps);
  bool saveTGA(const char* path, bool rgbOrder);
  // By extension (image_file.cpp); mipmapMode is a MipmapMode.
  bool load(const char* path, bool rgbOrder, int mipmapMode);
  bool save(const char* path, bool rgbOrder);

  // Processing; each returns false and changes nothing for a format it
  // does not handle. They need an image that owns its block.
  bool buildMipmaps();
  bool convert(int targetFormat);
  bool resize(int newWidth, int newHeight, ResizeFilter filter);
  bool toNormalMap(bool rgbOrder, bool keepHeightInAlpha);
  // Also FORMAT_RGB16 and FORMAT_RGBA16 to FORMAT_I16, with the same weights.
  bool toGrayscale(bool rgbOrder, bool shrink);

  unsigned char* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t mipLevelCount = 0;
  int32_t format = FORMAT_NONE;
  bool ownsPixels = true;
};
