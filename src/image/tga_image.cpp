// TGA files: uncompressed and run-length, 8-bit colour-mapped or gray,
// 16-bit 5-5-5 with an alpha bit, 24- and 32-bit colour. Rows are stored
// bottom-up unless the descriptor says top-down; colour bytes B, G, R(, A).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/file_io.h"
#include "image/image_buffer.h"
#include "image/image_streams.h"
#include "image/mip_chain.h"
#include "image/tga_file.h"

using namespace tga;

namespace {

// A run-length packet covers at most 128 pixels, so a file's data cannot
// describe more than this many pixel bytes per byte it holds.
constexpr int64_t kMaxRunLengthRatio = 128;

// Decodes packets until `out` is full; false when a packet runs past the
// image or the input ends first.
bool decodeRunLength(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize,
                     size_t pixelBytes) {
  size_t i = 0, o = 0;
  while (o < outSize) {
    if (i >= inSize) return false;
    unsigned header = in[i++];
    size_t count = (header & 0x7F) + 1;
    size_t bytes = count * pixelBytes;
    if (bytes > outSize - o) return false;
    if (header & 0x80) {
      if (pixelBytes > inSize - i) return false;
      for (size_t n = 0; n < count; ++n) memcpy(out + o + n * pixelBytes, in + i, pixelBytes);
      i += pixelBytes;
    } else {
      if (bytes > inSize - i) return false;
      memcpy(out + o, in + i, bytes);
      i += bytes;
    }
    o += bytes;
  }
  return true;
}

struct Palette {
  int first = 0;
  std::vector<unsigned char> bgr;  // 3 bytes per entry
};

// The colour map as B, G, R entries; false for entry sizes other than 24
// and 32 bits when an 8-bit image needs it.
bool readPalette(const unsigned char* map, int length, int entryBits, int first, Palette& out) {
  if (entryBits != 24 && entryBits != 32) return false;
  int entryBytes = entryBits / 8;
  out.first = first;
  out.bgr.resize(size_t(length) * 3);
  for (int e = 0; e < length; ++e) memcpy(&out.bgr[size_t(e) * 3], map + size_t(e) * entryBytes, 3);
  return true;
}

}  // namespace

bool readTGAImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps) {
  image.clear();
  const int64_t fileBytes = remainingBytes(file);
  unsigned char header[kHeaderBytes];
  if (fileBytes < kHeaderBytes || !readExact(file, header, sizeof header)) return false;

  const int width = readLE16(header + kOffsetWidth);
  const int height = readLE16(header + kOffsetHeight);
  const int depth = header[kOffsetPixelDepth];
  const bool runLength = header[kOffsetImageType] & kImageTypeRunLengthBit;
  const bool topDown = header[kOffsetDescriptor] & kDescriptorTopDown;
  const int mapLength = readLE16(header + kOffsetColorMapLength);
  const int mapEntryBits = header[kOffsetColorMapEntryBits];
  if (width < 1 || height < 1 || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) return false;
  const bool mapped = depth == 8 && mapLength > 0;
  const int format = depth == 8 ? (mapped ? FORMAT_RGB8 : FORMAT_I8) : depth == 24 ? FORMAT_RGB8 : FORMAT_RGBA8;
  const int64_t blockSize = readerBlockBytes(width, height, format, wantMipmaps);
  if (blockSize > kMaxBlockBytes) return false;

  // The image ID, then the colour map, then the pixels.
  const size_t idBytes = header[kOffsetIdLength];
  const size_t mapBytes = size_t(mapLength) * ((mapEntryBits + 7) / 8);
  std::vector<unsigned char> prefix(idBytes + mapBytes);
  if (!readExact(file, prefix.data(), prefix.size())) return false;
  Palette palette;
  if (mapped && !readPalette(prefix.data() + idBytes, mapLength, mapEntryBits,
                             readLE16(header + kOffsetColorMapFirst), palette))
    return false;

  // Read no more than the pixels can need: one packet header per pixel at most.
  const size_t pixelBytes = size_t(depth / 8);
  const size_t pixelCount = size_t(width) * size_t(height);
  const size_t sourceBytes = pixelCount * pixelBytes;
  const int64_t available = fileBytes - kHeaderBytes - int64_t(prefix.size());
  if (runLength ? int64_t(sourceBytes) > kMaxRunLengthRatio * available : available < int64_t(sourceBytes))
    return false;
  std::vector<unsigned char> data(
      size_t(std::min<int64_t>(available, int64_t(sourceBytes + (runLength ? pixelCount : 0)))));
  if (!readExact(file, data.data(), data.size())) return false;
  std::vector<unsigned char> decoded;
  const unsigned char* source = data.data();
  if (runLength) {
    decoded.resize(sourceBytes);
    if (!decodeRunLength(data.data(), data.size(), decoded.data(), sourceBytes, pixelBytes)) return false;
    source = decoded.data();
  }

  const size_t outBytes = size_t(channelCount(format));
  // Zeroed, so the levels reserved for the chain hold no stale heap bytes.
  auto* pixels = static_cast<unsigned char*>(calloc(size_t(blockSize), 1));
  if (!pixels) return false;

  const int r = rgbOrder ? 0 : 2, b = 2 - r;  // where red and blue go in memory
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = source + size_t(topDown ? y : height - 1 - y) * width * pixelBytes;
    unsigned char* out = pixels + size_t(y) * width * outBytes;
    for (int x = 0; x < width; ++x, in += pixelBytes, out += outBytes) {
      if (depth == 32 || depth == 24) {
        out[r] = in[2], out[1] = in[1], out[b] = in[0];
        if (depth == 32) out[3] = in[3];
      } else if (depth == 16) {
        unsigned t = readLE16(in);
        out[r] = uint8_t(((t >> 10) & 31) << 3);
        out[1] = uint8_t(((t >> 5) & 31) << 3);
        out[b] = uint8_t((t & 31) << 3);
        out[3] = (t & 0x8000) ? 255 : 0;
      } else if (mapped) {
        int entry = in[0] - palette.first;
        if (entry < 0 || entry >= mapLength) {
          free(pixels);
          return false;
        }
        const unsigned char* bgr = &palette.bgr[size_t(entry) * 3];
        out[r] = bgr[2], out[1] = bgr[1], out[b] = bgr[0];
      } else {
        out[0] = in[0];
      }
    }
  }
  image.pixels = pixels;
  image.ownsPixels = true;
  image.width = width;
  image.height = height;
  image.format = format;
  image.mipLevelCount = 0;  // load() sets it
  return true;
}

bool ImageBuffer::loadTGA(const char* path, bool rgbOrder, bool wantMipmaps) {
  return readImageFile(path, *this, rgbOrder, wantMipmaps, readTGAImage);
}

bool ImageBuffer::saveTGA(const char* path, bool rgbOrder) {
  if (!isEightBitFormat(format)) return false;
  // The header holds 16-bit sizes; a larger image cannot be written.
  if (!pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return false;
  const int channels = channelCount(format);
  unsigned char header[kHeaderBytes] = {};
  std::vector<unsigned char> body;
  const size_t rowBytes = size_t(width) * size_t(channels);
  if (format == FORMAT_I8) {
    header[kOffsetColorMapType] = 1;
    header[kOffsetImageType] = kImageTypeColorMapped;
    writeLE16(header + kOffsetColorMapLength, 256);
    header[kOffsetColorMapEntryBits] = 24;
    body.resize(768 + rowBytes * size_t(height));
    for (int i = 0; i < 256; ++i) memset(&body[size_t(i) * 3], i, 3);
  } else {
    header[kOffsetImageType] = kImageTypeTrueColor;
    body.resize(rowBytes * size_t(height));
  }
  writeLE16(header + kOffsetWidth, uint16_t(width));
  writeLE16(header + kOffsetHeight, uint16_t(height));
  header[kOffsetPixelDepth] = uint8_t(8 * channels);
  header[kOffsetDescriptor] = format == FORMAT_RGBA8 ? 8 : 0;  // alpha bits

  unsigned char* rows = body.data() + (format == FORMAT_I8 ? 768 : 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = pixels + size_t(y) * rowBytes;
    unsigned char* out = rows + size_t(height - 1 - y) * rowBytes;  // bottom-up
    memcpy(out, in, rowBytes);
    if (rgbOrder && channels >= 3) swapRedBlue(out, width, channels);
  }

  StdioFile file(path, "wb");
  if (!file) return false;
  bool ok = writeExact(file.get(), header, sizeof header) && writeExact(file.get(), body.data(), body.size());
  return finishWrite(file, path, ok);
}
