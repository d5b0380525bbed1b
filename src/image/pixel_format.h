// Pixel formats of the image library: the channel count and byte size of
// each, and the red/blue exchange that the file readers and writers share.
#pragma once

#include <cstddef>
#include <cstdint>

enum PixelFormat : int32_t {
  FORMAT_NONE = 0,
  FORMAT_I8 = 1,
  FORMAT_RGB8 = 2,
  FORMAT_RGBA8 = 3,
  FORMAT_I16 = 4,
  FORMAT_RG16 = 5,
  FORMAT_RGB16 = 6,
  FORMAT_RGBA16 = 7,
  FORMAT_I16F = 8,
  FORMAT_RG16F = 9,
  FORMAT_RGB16F = 10,
  FORMAT_RGBA16F = 11,
  FORMAT_I32F = 12,
  FORMAT_RG32F = 13,
  FORMAT_RGB32F = 14,
  FORMAT_RGBA32F = 15,
  FORMAT_RGB565 = 16,
  FORMAT_DXT1 = 17,
  FORMAT_DXT3 = 18,
  FORMAT_DXT5 = 19,
  FORMAT_D16 = 20,
  FORMAT_D24 = 21,
};

// The largest format of each class; the classes are contiguous ranges.
constexpr int kLastEightBitFormat = FORMAT_RGBA8;
constexpr int kLastIntegerFormat = FORMAT_RGBA16;
constexpr int kLastChannelFormat = FORMAT_RGBA32F;
constexpr int kLastFormat = FORMAT_D24;

// The classes of channel formats that the processing and the files handle.
constexpr bool isEightBitFormat(int format) { return format >= FORMAT_I8 && format <= kLastEightBitFormat; }
constexpr bool isWordFormat(int format) { return format >= FORMAT_I16 && format <= kLastIntegerFormat; }
constexpr bool isFloatFormat(int format) { return format >= FORMAT_I32F && format <= kLastChannelFormat; }

// Channels per pixel; 0 for FORMAT_NONE and for values outside the table.
int channelCount(int format);

// Bytes per pixel; 0 for the block formats (see blockBytes), FORMAT_NONE and
// values outside the table.
int bytesPerPixel(int format);

// Bytes per 4x4 block for DXT1/3/5, else 0.
int blockBytes(int format);

// Bytes of one width x height x depth level in the format, in 64 bits so
// that callers checking a file's sizes cannot overflow.
int64_t levelBytes(int64_t width, int64_t height, int64_t depth, int format);

// Exchanges byte 0 and byte 2 of count pixels that lie stride bytes apart.
void swapRedBlue(unsigned char* pixels, size_t count, int stride);
