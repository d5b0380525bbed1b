// PNG files through libpng. Reading decodes to 8 bits per channel with
// palette and low bit depths expanded, transparency expanded, a bKGD
// background composited and a gAMA gamma corrected for a 2.2 screen. The
// full-depth reader gives the samples as stored instead, for data such as
// heights: a 16-bit file keeps its 16 bits, as little-endian words, and
// neither the background nor the gamma is applied.
//
// libpng reports corrupt data by a long jump out of its error callback, so
// the code between setjmp and the end of decoding keeps everything it
// allocates in a state object of the caller and holds no C++ objects; the
// caller frees whatever is there on either path.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image/file_io.h"
#include "image/image_buffer.h"
#include "image/image_streams.h"
#include "image/mip_chain.h"

namespace {

// Deflate expands at most 1032:1; raw image data larger than that much of
// the file cannot be in it, so such a header is refused before allocating.
constexpr int64_t kMaxInflateRatio = 1032;

void silentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void silentWarning(png_structp, png_const_charp) {}

// Whether every chunk's claimed length fits in what is left of the file.
// libpng allocates and clears a text or profile chunk's claimed length
// before it reads the data, so one damaged length field would cost
// gigabytes; such a file is refused first. A chunk header cut short is left
// for libpng to report. The stream is put back where it was.
bool chunksFitFile(FILE* file, int64_t left) {
  long start = ftell(file);
  if (start < 0) return false;
  bool fits = true;
  while (left >= 8) {
    unsigned char header[8];
    if (!readExact(file, header, 8)) break;
    int64_t length = int64_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
    if (length + 12 > left) {
      fits = false;
      break;
    }
    if (memcmp(header + 4, "IEND", 4) == 0 || fseek(file, long(length) + 4, SEEK_CUR) != 0) break;
    left -= length + 12;
  }
  return fseek(file, start, SEEK_SET) == 0 && fits;
}

struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  unsigned char* decoded = nullptr;  // what libpng writes: the pixel block, or gray+alpha rows
  int width = 0, height = 0, channels = 0;
  int bytesPerChannel = 1;
};

// The format of decoded pixels: 1, 3 or 4 channels (2 are widened to 4
// afterwards) of one or two bytes.
int decodedFormat(int channels, int bytesPerChannel) {
  if (bytesPerChannel == 2) return channels == 1 ? FORMAT_I16 : channels == 3 ? FORMAT_RGB16 : FORMAT_RGBA16;
  return channels == 1 ? FORMAT_I8 : channels == 3 ? FORMAT_RGB8 : FORMAT_RGBA8;
}

// Header, transforms and rows; false on a libpng error or a refused size.
// asStored: 16 bits kept, no background, no gamma.
bool decodePng(PngRead& s, FILE* file, int64_t fileBytes, bool rgbOrder, bool wantMipmaps, bool asStored) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_user_limits(s.png, kMaxExtent, kMaxExtent);
  png_init_io(s.png, file);
  png_set_sig_bytes(s.png, 8);
  png_read_info(s.png, s.info);

  png_uint_32 width, height;
  int bitDepth, colorType;
  png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  int64_t rawRowBytes = (int64_t(width) * png_get_channels(s.png, s.info) * bitDepth + 7) / 8;
  if (int64_t(height) * (rawRowBytes + 1) > kMaxInflateRatio * fileBytes) return false;

  if (bitDepth == 16 && !asStored) png_set_strip_16(s.png);
  if (bitDepth == 16 && asStored) png_set_swap(s.png);  // little-endian words
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_expand(s.png);
  if (bitDepth < 8) png_set_expand(s.png);
  if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_expand(s.png);
  png_color_16p background;
  if (!asStored && png_get_bKGD(s.png, s.info, &background))
    png_set_background(s.png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  double fileGamma;
  if (!asStored && png_get_gAMA(s.png, s.info, &fileGamma)) png_set_gamma(s.png, 2.2, fileGamma);
  if (!rgbOrder) png_set_bgr(s.png);
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);

  s.width = int(png_get_image_width(s.png, s.info));
  s.height = int(png_get_image_height(s.png, s.info));
  s.channels = png_get_channels(s.png, s.info);
  s.bytesPerChannel = asStored && bitDepth == 16 ? 2 : 1;
  size_t rowBytes = size_t(s.width) * size_t(s.channels) * size_t(s.bytesPerChannel);
  if (png_get_bit_depth(s.png, s.info) != 8 * s.bytesPerChannel || s.channels < 1 || s.channels > 4 ||
      png_get_rowbytes(s.png, s.info) != rowBytes)
    return false;

  // Gray with alpha has no format of its own: it is decoded as it is and
  // widened to RGBA afterwards, so the chain is reserved for that format.
  int format = decodedFormat(s.channels, s.bytesPerChannel);
  int64_t blockSize = readerBlockBytes(s.width, s.height, format, wantMipmaps);
  if (blockSize > kMaxBlockBytes) return false;
  if (s.channels == 2) blockSize = int64_t(rowBytes) * s.height;
  // Zeroed, so the levels reserved for the chain hold no stale heap bytes.
  s.decoded = static_cast<unsigned char*>(calloc(size_t(blockSize), 1));
  s.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * size_t(s.height)));
  if (!s.decoded || !s.rows) return false;
  for (int i = 0; i < s.height; ++i) s.rows[i] = s.decoded + size_t(i) * rowBytes;
  png_read_image(s.png, s.rows);
  png_read_end(s.png, nullptr);
  return true;
}

// Gray and alpha pairs to R = G = B = gray, A = alpha, in a new block;
// channels of `size` bytes.
unsigned char* widenGrayAlpha(const unsigned char* pairs, int width, int height, int size, bool wantMipmaps) {
  int64_t bytes = readerBlockBytes(width, height, decodedFormat(4, size), wantMipmaps);
  if (bytes > kMaxBlockBytes) return nullptr;
  auto* rgba = static_cast<unsigned char*>(calloc(size_t(bytes), 1));
  if (!rgba) return nullptr;
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      memcpy(rgba + (4 * i + k) * size, pairs + (2 * i + (k == 3)) * size, size_t(size));
    }
  }
  return rgba;
}

bool readPNG(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps, bool asStored) {
  image.clear();
  int64_t fileBytes = remainingBytes(file);
  unsigned char signature[8];
  if (fileBytes < 8 || !readExact(file, signature, 8) || png_sig_cmp(signature, 0, 8) != 0 ||
      !chunksFitFile(file, fileBytes - 8))
    return false;

  PngRead s;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  bool ok = s.info && decodePng(s, file, fileBytes, rgbOrder, wantMipmaps, asStored);
  png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, nullptr);
  free(s.rows);
  if (ok && s.channels == 2) {
    unsigned char* rgba = widenGrayAlpha(s.decoded, s.width, s.height, s.bytesPerChannel, wantMipmaps);
    free(s.decoded);
    s.decoded = rgba;
    s.channels = 4;
    ok = rgba != nullptr;
  }
  if (!ok) {
    free(s.decoded);
    return false;
  }
  image.pixels = s.decoded;
  image.ownsPixels = true;
  image.width = s.width;
  image.height = s.height;
  image.format = decodedFormat(s.channels, s.bytesPerChannel);
  image.mipLevelCount = 0;  // load() sets it
  return true;
}

}  // namespace

bool readPNGImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps) {
  return readPNG(file, image, rgbOrder, wantMipmaps, false);
}

bool readPNGImageFullDepth(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps) {
  return readPNG(file, image, rgbOrder, wantMipmaps, true);
}

bool ImageBuffer::loadPNG(const char* path, bool rgbOrder, bool wantMipmaps) {
  return readImageFile(path, *this, rgbOrder, wantMipmaps, readPNGImage);
}

bool ImageBuffer::loadPNGFullDepth(const char* path, bool rgbOrder, bool wantMipmaps) {
  return readImageFile(path, *this, rgbOrder, wantMipmaps, readPNGImageFullDepth);
}

namespace {

bool encodePng(png_structp png, png_infop info, FILE* file, const ImageBuffer& image, int colorType,
               bool rgbOrder) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  if (!rgbOrder) png_set_bgr(png);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  size_t rowBytes = size_t(image.width) * size_t(channelCount(image.format));
  for (int i = 0; i < image.height; ++i) png_write_row(png, image.pixels + size_t(i) * rowBytes);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool ImageBuffer::savePNG(const char* path, bool rgbOrder) {
  int colorType;
  switch (format) {
    case FORMAT_I8:
      colorType = PNG_COLOR_TYPE_GRAY;
      break;
    case FORMAT_RGB8:
      colorType = PNG_COLOR_TYPE_RGB;
      break;
    case FORMAT_RGBA8:
      colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      break;
    default:
      return false;
  }
  if (!pixels || width < 1 || height < 1) return false;
  StdioFile file(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, silentError, silentWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && encodePng(png, info, file.get(), *this, colorType, rgbOrder);
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  return finishWrite(file, path, ok);
}
