// Sizes of mip levels and of runs of levels, shared by the 2D and the volume
// image. Everything is 64-bit so that sizes read from a file can be checked
// before they are trusted.
#pragma once

#include <cstdint>

// The size of level `level` along one axis: size >> level, at least 1.
int mipExtent(int size, int level);

// Levels of a complete chain: the significant bits of the largest size.
int fullMipLevelCount(int width, int height, int depth);

// Bytes of levelCount levels from firstLevel on, ending after the 1x1x1
// level whatever levelCount asks for.
int64_t mipRunBytes(int width, int height, int depth, int firstLevel, int levelCount, int format);

// Pixels of the same run (no format factor, no block rounding).
int64_t mipRunPixels(int width, int height, int depth, int firstLevel, int levelCount);

// The block a file reader decodes a 2D image into: level 0 alone, or with
// wholeChain room for every level, so that buildMipmaps need not grow it.
int64_t readerBlockBytes(int width, int height, int format, bool wholeChain);

// The largest pixel block the library makes: sizes are 32-bit signed.
constexpr int64_t kMaxBlockBytes = 0x7FFFFFFF;
// The largest width, height or depth a reader accepts; keeps every size
// product of a file's fields far inside 64 bits.
constexpr int kMaxExtent = 65536;
