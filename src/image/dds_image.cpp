// DDS files of 2D images: DXT1/3/5, 16-bit 5-6-5, 24- and 32-bit colour.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "image/dds_file.h"
#include "image/file_io.h"
#include "image/image_buffer.h"
#include "image/image_streams.h"
#include "image/mip_chain.h"

using namespace dds;

namespace {

// The FourCC decides whatever the pixel-format flags say; the masks are
// never looked at.
int formatOfHeader(const unsigned char* header) {
  // A FourCC other than these three is no error here: the bit count then decides.
  switch (readLE32(header + kOffsetFourCC)) {
    case fourCC('D', 'X', 'T', '1'):
      return FORMAT_DXT1;
    case fourCC('D', 'X', 'T', '3'):
      return FORMAT_DXT3;
    case fourCC('D', 'X', 'T', '5'):
      return FORMAT_DXT5;
    default:
      break;
  }
  switch (readLE32(header + kOffsetBitCount)) {
    case 16:
      return FORMAT_RGB565;
    case 24:
      return FORMAT_RGB8;
    case 32:
      return FORMAT_RGBA8;
    default:
      return FORMAT_NONE;
  }
}

bool hasRedAndBlue(int format) { return format == FORMAT_RGB8 || format == FORMAT_RGBA8; }

}  // namespace

// The image is cleared first and its fields are filled only after the pixels have been read in
// full, so every false return leaves it cleared.
bool readDDSImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps) {
  image.clear();
  unsigned char header[kHeaderBytes];
  if (!readExact(file, header, sizeof header) || readLE32(header + kOffsetMagic) != kMagic) return false;
  uint32_t width = readLE32(header + kOffsetWidth);
  uint32_t height = readLE32(header + kOffsetHeight);
  int format = formatOfHeader(header);
  // The range is checked while the values are still unsigned; the casts to int below rely on it.
  if (width < 1 || height < 1 || width > kMaxExtent || height > kMaxExtent || format == FORMAT_NONE)
    return false;

  // Read the levels the file says it holds, never more than a full chain.
  int fullCount = fullMipLevelCount(int(width), int(height), 1);
  uint32_t fileCount = readLE32(header + kOffsetMipMapCount);
  // A level count of 0 reads as one level. Without wantMipmaps only level 0 is read, which works
  // because it comes first in the file.
  int levels = (wantMipmaps && fileCount > 0) ? int(std::min<uint32_t>(fileCount, fullCount)) : 1;
  int64_t dataSize = mipRunBytes(int(width), int(height), 1, 0, levels, format);
  // Images that buildMipmaps handles get room for the whole chain.
  int64_t blockSize = (blockBytes(format) == 0 && wantMipmaps)
                          ? mipRunBytes(int(width), int(height), 1, 0, ImageBuffer::kAllLevels, format)
                          : dataSize;
  // The allocation is held to the block limit and the file must really contain the data before any
  // memory is taken. A stream that cannot seek gives -1 and is refused here too.
  if (blockSize > kMaxBlockBytes || remainingBytes(file) < dataSize) return false;

  // Zeroed, so the levels reserved for the chain hold no stale heap bytes.
  auto* pixels = static_cast<unsigned char*>(calloc(size_t(blockSize), 1));
  if (!pixels) return false;
  if (!readExact(file, pixels, size_t(dataSize))) {
    free(pixels);
    return false;
  }
  // From here the image owns the block, so nothing below may free it.
  image.width = int(width);
  image.height = int(height);
  image.format = format;
  image.mipLevelCount = levels;
  image.pixels = pixels;
  image.ownsPixels = true;
  if (rgbOrder && hasRedAndBlue(format)) {
    // These formats have one byte per channel, so bytes divided by channels is the pixel count
    // over all levels read: 24 bytes of FORMAT_RGB8 are 8 pixels.
    int channels = channelCount(format);
    swapRedBlue(pixels, size_t(dataSize / channels), channels);
  }
  return true;
}

bool ImageBuffer::loadDDS(const char* path, bool rgbOrder, bool wantMipmaps) {
  return readImageFile(path, *this, rgbOrder, wantMipmaps, readDDSImage);
}

// Everything that can be refused is refused before the file is opened, because "wb" would already
// have emptied an existing file of that name.
bool ImageBuffer::saveDDS(const char* path, bool rgbOrder) {
  unsigned char header[kHeaderBytes] = {};
  uint32_t pixelFlags = DDPF_RGB, fourcc = 0, bitCount = 0;
  // Red, green, blue, alpha, as masks of a little-endian pixel word: with blue in the lowest byte,
  // red is the third, 0x00FF0000.
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  switch (format) {
    case FORMAT_RGB8:
      bitCount = 24;
      break;
    case FORMAT_RGBA8:
      bitCount = 32;
      break;
    case FORMAT_RGB565:
      bitCount = 16;
      // Five bits of red on top, six of green, five of blue at the bottom; there is no alpha.
      masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F, masks[3] = 0;
      break;
    case FORMAT_DXT1:
      fourcc = fourCC('D', 'X', 'T', '1');
      break;
    case FORMAT_DXT3:
      fourcc = fourCC('D', 'X', 'T', '3');
      break;
    case FORMAT_DXT5:
      fourcc = fourCC('D', 'X', 'T', '5');
      break;
    default:
      return false;
  }
  // Compressed blocks have no per-pixel layout, so the masks go to zero and the bit count stays 0;
  // the reader recognises them by the FourCC alone.
  if (fourcc) {
    pixelFlags = DDPF_FOURCC;
    std::fill(masks, masks + 4, 0);
  }
  if (!pixels || mipLevelCount < 1) return false;
  // No file the reader would refuse as too large.
  const size_t dataSize = getDataSize(0, mipLevelCount);
  // No system call has failed at this point, so errno is set by hand to give the caller a reason
  // to report.
  if (dataSize > size_t(kMaxBlockBytes)) {
    errno = EFBIG;
    return false;
  }

  writeLE32(header + kOffsetMagic, kMagic);
  writeLE32(header + kOffsetHeaderSize, kHeaderSize);
  writeLE32(header + kOffsetFlags, kImageFlags);
  writeLE32(header + kOffsetHeight, uint32_t(height));
  writeLE32(header + kOffsetWidth, uint32_t(width));
  // The size of level 0 in bytes, matching DDSD_LINEARSIZE in kImageFlags, not the length of a
  // row.
  writeLE32(header + kOffsetPitchOrLinearSize, uint32_t(getDataSize(0, 1)));
  // A single level is written as 0, which readDDSImage takes as one level.
  writeLE32(header + kOffsetMipMapCount, mipLevelCount == 1 ? 0 : uint32_t(mipLevelCount));
  writeLE32(header + kOffsetPixelFormatSize, kPixelFormatSize);
  writeLE32(header + kOffsetPixelFormatFlags, pixelFlags);
  writeLE32(header + kOffsetFourCC, fourcc);
  writeLE32(header + kOffsetBitCount, bitCount);
  writeLE32(header + kOffsetRedMask, masks[0]);
  writeLE32(header + kOffsetGreenMask, masks[1]);
  writeLE32(header + kOffsetBlueMask, masks[2]);
  writeLE32(header + kOffsetAlphaMask, masks[3]);
  writeLE32(header + kOffsetCaps1, kImageCaps);

  StdioFile file(path, "wb");
  if (!file) return false;
  // The file holds B,G,R(,A); exchange in place around the write.
  bool swap = rgbOrder && hasRedAndBlue(format);
  int channels = channelCount(format);
  // This changes the caller's pixels, so it waits until the file is open: a failed open returns
  // with them untouched.
  if (swap) swapRedBlue(pixels, dataSize / size_t(channels), channels);
  bool ok = writeExact(file.get(), header, sizeof header) && writeExact(file.get(), pixels, dataSize);
  // Runs even after a failed write, since the exchange is its own inverse and the image must get
  // its channel order back.
  if (swap) swapRedBlue(pixels, dataSize / size_t(channels), channels);
  return finishWrite(file, path, ok);
}
