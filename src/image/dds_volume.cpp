// DDS files of volumes: the demo's cache of horizon maps and noise. The
// reader trusts nothing, so a damaged cache reads as false and is rebuilt.
#include <cerrno>
#include <cstdlib>

#include "image/dds_file.h"
#include "image/file_io.h"
#include "image/image_streams.h"
#include "image/mip_chain.h"
#include "image/volume_buffer.h"

using namespace dds;

namespace {

// The inverse of the 8 * channelCount(format) that saveDDS writes: one, three or four channels
// give 8, 24 or 32 bits.
int formatOfBitCount(uint32_t bitCount) {
  switch (bitCount) {
    case 8:
      return FORMAT_I8;
    case 24:
      return FORMAT_RGB8;
    case 32:
      return FORMAT_RGBA8;
    default:
      return FORMAT_NONE;
  }
}

// Size and format are reset along with the pixels, so a failed read does not leave the old
// dimensions behind.
void empty(VolumeBuffer& volume) {
  volume.release();
  volume.width = volume.height = volume.depth = volume.mipLevelCount = 0;
  volume.format = FORMAT_NONE;
}

}  // namespace

bool readDDSVolume(FILE* file, VolumeBuffer& volume) {
  empty(volume);
  unsigned char header[kHeaderBytes];
  // Stricter than readDDSImage: the header size has to match as well, and further down a level
  // count beyond the full chain is refused instead of cut down.
  if (!readExact(file, header, sizeof header) || readLE32(header + kOffsetMagic) != kMagic ||
      readLE32(header + kOffsetHeaderSize) != kHeaderSize)
    return false;
  uint32_t width = readLE32(header + kOffsetWidth);
  uint32_t height = readLE32(header + kOffsetHeight);
  uint32_t depth = readLE32(header + kOffsetDepth);
  int format = formatOfBitCount(readLE32(header + kOffsetBitCount));
  uint32_t levels = readLE32(header + kOffsetMipMapCount);
  // saveDDS writes 0 for a volume with a single level.
  if (levels == 0) levels = 1;
  // Compares unsigned values, so a field of 0xFFFFFFFF is too large here instead of becoming -1 in
  // a cast.
  auto inRange = [](uint32_t n) { return n >= 1 && n <= uint32_t(kMaxExtent); };
  // The extents are tested first, so fullMipLevelCount is reached only with values that fit an
  // int.
  if (!inRange(width) || !inRange(height) || !inRange(depth) || format == FORMAT_NONE ||
      levels > uint32_t(fullMipLevelCount(int(width), int(height), int(depth))))
    return false;
  int64_t dataSize = mipRunBytes(int(width), int(height), int(depth), 0, int(levels), format);
  // Both tests come before malloc, so a header claiming more data than the file holds costs no
  // allocation.
  if (dataSize > kMaxBlockBytes || remainingBytes(file) < dataSize) return false;

  auto* pixels = static_cast<unsigned char*>(malloc(size_t(dataSize)));
  if (!pixels) return false;
  if (!readExact(file, pixels, size_t(dataSize))) {
    free(pixels);
    return false;
  }
  // The volume takes over the block here. The call is given no level count, so that field is set
  // separately afterwards.
  volume.setPixels(pixels, int(width), int(height), int(depth), format, true, false);
  volume.mipLevelCount = int(levels);
  return true;
}

bool VolumeBuffer::loadDDS(const char* path) {
  StdioFile file(path, "rb");
  // readDDSVolume empties the volume itself but is not reached when the open fails, so it is done
  // here; the volume is thus empty after every false return.
  if (!file) {
    empty(*this);
    return false;
  }
  return readDDSVolume(file.get(), *this);
}

// The pixels are written in memory order, without the red and blue exchange of
// ImageBuffer::saveDDS, and readDDSVolume makes none either.
bool VolumeBuffer::saveDDS(const char* path) {
  // Only the 8-bit formats: the bit count is all a reader has to tell the
  // format by, and it names only these three.
  if (!isEightBitFormat(format) || !pixels || mipLevelCount < 1) return false;
  // No file the reader would refuse as too large.
  const size_t dataSize = getDataSize(0, mipLevelCount);
  if (dataSize > size_t(kMaxBlockBytes)) {
    errno = EFBIG;
    return false;
  }
  unsigned char header[kHeaderBytes] = {};
  uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_DEPTH;
  // The flag goes with the count below: one level leaves it unset and writes 0, four levels set it
  // and write 4.
  if (mipLevelCount > 1) flags |= DDSD_MIPMAPCOUNT;
  writeLE32(header + kOffsetMagic, kMagic);
  writeLE32(header + kOffsetHeaderSize, kHeaderSize);
  writeLE32(header + kOffsetFlags, flags);
  writeLE32(header + kOffsetHeight, uint32_t(height));
  writeLE32(header + kOffsetWidth, uint32_t(width));
  writeLE32(header + kOffsetDepth, uint32_t(depth));
  writeLE32(header + kOffsetMipMapCount, mipLevelCount == 1 ? 0 : uint32_t(mipLevelCount));
  writeLE32(header + kOffsetPixelFormatSize, kPixelFormatSize);
  writeLE32(header + kOffsetPixelFormatFlags, DDPF_LUMINANCE);
  writeLE32(header + kOffsetBitCount, uint32_t(8 * channelCount(format)));
  writeLE32(header + kOffsetRedMask, 0x000000FF);
  writeLE32(header + kOffsetCaps1, DDSCAPS_TEXTURE);
  writeLE32(header + kOffsetCaps2, DDSCAPS2_VOLUME);

  StdioFile file(path, "wb");
  if (!file) return false;
  // A failed header write skips the pixels, and finishWrite then removes the partial file.
  bool ok = writeExact(file.get(), header, sizeof header) && writeExact(file.get(), pixels, dataSize);
  return finishWrite(file, path, ok);
}
