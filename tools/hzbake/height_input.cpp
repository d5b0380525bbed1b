/*
 * Loads a height map and reduces it to a single grey channel. readHeights leads: the extension and
 * any DDS header are judged first, luminance DDS files go to their own reader, and the rest are
 * decoded by the image library, checked for size and turned grey by toHeights. If decoding fails,
 * the file is opened again and its bytes are examined only to choose a fitting message.
 */
#include "tools/hzbake/height_input.h"

#include <squish.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/dds_file.h"
#include "image/file_io.h"
#include "image/image_buffer.h"
#include "tools/hzbake/luminance_dds.h"

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kCubeMap = 0x200;  // DDSCAPS2_CUBEMAP

// Ignores case, so ".PNG" matches ".png"; both sides carry the dot.
bool is(const std::string& extension, const char* name) { return strcasecmp(extension.c_str(), name) == 0; }

// PNG stores its chunk lengths with the high byte first, unlike the little-endian fields of a DDS
// header.
uint32_t readBE32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Whether the chunks run to an IEND inside the file.
bool pngReachesEnd(FILE* file) {
  int64_t left = remainingBytes(file);
  unsigned char header[8];
  if (left < 8 || !readExact(file, header, 8) || memcmp(header, kPngSignature, 8) != 0) return false;
  left -= 8;
  // Twelve bytes are the smallest chunk: length, type and checksum around no data. left counts the
  // bytes from the start of the current chunk to the end of the file.
  while (left >= 12) {
    if (!readExact(file, header, 8)) return false;
    // Held in 64 bits so that adding 12 cannot wrap: a length of 0xFFFFFFFF gives 4294967307,
    // which is then compared with left as it stands.
    const int64_t length = readBE32(header);
    if (length + 12 > left) return false;
    if (memcmp(header + 4, "IEND", 4) == 0) return true;
    // Length and type are already read, so the data and the 4 checksum bytes remain. For a 13-byte
    // IHDR this skips 17 bytes, and left falls by 25. The checksums themselves are not verified.
    if (fseek(file, long(length) + 4, SEEK_CUR) != 0) return false;
    left -= length + 12;
  }
  return false;
}

// Whether the file (at its start, put back there) is a luminance DDS file.
bool isLuminanceDds(FILE* file) {
  unsigned char header[dds::kHeaderBytes];
  const bool whole = readExact(file, header, sizeof header);
  // Done before the answer is judged, so that a file too short for a header is put back to its
  // start as well.
  const bool rewound = fseek(file, 0, SEEK_SET) == 0;
  return whole && rewound && readLE32(header) == dds::kMagic && luminanceLayout(header) != LuminanceLayout::None;
}

// Both bounds are inclusive: 2 x 2 and 8192 x 8192 pass, 1 x 4096 and 8193 x 8 do not. The
// messages spell out the limits by hand and must follow the two constants.
bool checkExtent(const ImageBuffer& heights, std::string& reason) {
  const std::string size = std::to_string(heights.width) + " x " + std::to_string(heights.height);
  if (heights.width < kMinInputExtent || heights.height < kMinInputExtent) {
    reason = "not an image the tool reads: " + size + " is smaller than 2 x 2";
    return false;
  }
  if (heights.width > kMaxInputExtent || heights.height > kMaxInputExtent) {
    reason = "not an image the tool reads: " + size + " is larger than 8192 x 8192";
    return false;
  }
  return true;
}

}  // namespace

std::string refusalBeforeReading(FILE* file, const std::string& extension) {
  const char* prefix = "not an image the tool reads: ";
  if (!is(extension, ".png") && !is(extension, ".tga") && !is(extension, ".dds")) {
    return std::string(prefix) + (extension.empty() ? "no extension" : "\"" + extension + "\" files");
  }
  if (!is(extension, ".dds")) return "";
  unsigned char header[dds::kHeaderBytes];
  // A short or foreign file is not refused here: it goes on to decoding, and when that fails
  // reasonReadingFailed words the message.
  if (!readExact(file, header, sizeof header) || readLE32(header) != dds::kMagic) return "";
  const uint32_t caps2 = readLE32(header + dds::kOffsetCaps2);
  if (caps2 & kCubeMap) return std::string(prefix) + "DDS cube map";
  if (caps2 & dds::DDSCAPS2_VOLUME) return std::string(prefix) + "DDS volume";
  // Comes before the FourCC test because some luminance files carry a Direct3D number there, which
  // would otherwise be refused as another compression.
  const LuminanceLayout luminance = luminanceLayout(header);
  if (luminance == LuminanceLayout::Other) {
    return std::string(prefix) + "DDS luminance other than L8, L16 and A8L8";
  }
  if (luminance != LuminanceLayout::None) return "";
  const uint32_t fourCC = readLE32(header + dds::kOffsetFourCC);
  const bool dxt = fourCC == dds::fourCC('D', 'X', 'T', '1') || fourCC == dds::fourCC('D', 'X', 'T', '3') ||
                   fourCC == dds::fourCC('D', 'X', 'T', '5');
  const uint32_t flags = readLE32(header + dds::kOffsetPixelFormatFlags);
  if (!dxt && (flags & dds::DDPF_FOURCC)) return std::string(prefix) + "DDS with another compression";
  const uint32_t bits = readLE32(header + dds::kOffsetBitCount);
  // Only uncompressed files are held to these bit counts; a DXT file is known by its FourCC.
  if (!dxt && bits != 16 && bits != 24 && bits != 32) {
    return std::string(prefix) + "DDS of " + std::to_string(bits) + " bits per pixel";
  }
  return "";
}

std::string reasonReadingFailed(FILE* file, const std::string& extension) {
  const char* prefix = "cannot read: ";
  unsigned char start[8] = {};
  const int64_t size = remainingBytes(file);
  const bool whole = size >= 8 && readExact(file, start, 8);
  // pngReachesEnd reads the signature again itself, so the stream has to be back at the start.
  if (fseek(file, 0, SEEK_SET) != 0) return std::string(prefix) + "the file cannot be read";
  if (size == 0) return std::string(prefix) + "empty file";
  if (is(extension, ".png")) {
    if (!whole || memcmp(start, kPngSignature, 8) != 0) return std::string(prefix) + "not a PNG file";
    // Chunks that run to IEND mean the file is whole but its contents are bad. A corrupt length
    // pointing past the end of the file also counts as truncated.
    return std::string(prefix) + (pngReachesEnd(file) ? "damaged PNG" : "truncated PNG");
  }
  if (is(extension, ".dds")) {
    if (size < 4 || readLE32(start) != dds::kMagic) return std::string(prefix) + "not a DDS file";
    return std::string(prefix) + (size < dds::kHeaderBytes ? "truncated DDS" : "damaged or truncated DDS");
  }
  // TGA has no leading signature to test, so a TGA that is not empty gets this one message.
  return std::string(prefix) + "damaged TGA";
}

bool toHeights(ImageBuffer& image) {
  const int w = image.width, h = image.height;
  const size_t count = size_t(w) * size_t(h);
  switch (image.format) {
    case FORMAT_I8:
    case FORMAT_I16:
      return true;
    case FORMAT_RGB8:
    case FORMAT_RGBA8:
    case FORMAT_RGB16:
    case FORMAT_RGBA16:
      return image.toGrayscale(true, true);
    // These have no direct way to grey here: they are first expanded to four bytes per texel and
    // then take the same conversion as ordinary colour.
    case FORMAT_RGB565:
    case FORMAT_DXT1:
    case FORMAT_DXT3:
    case FORMAT_DXT5: {
      auto* rgba = static_cast<unsigned char*>(std::malloc(count * 4));
      if (rgba == nullptr) return false;
      const unsigned char* p = image.pixels;
      if (image.format == FORMAT_RGB565) {
        for (size_t i = 0; i < count; ++i) {
          const unsigned v = readLE16(p + 2 * i);
          const unsigned r = v >> 11, g = (v >> 5) & 63, b = v & 31;
          // The top bits are repeated in the low ones, so that full scale stays full: red 31
          // becomes 248 | 7 = 255, red 16 becomes 128 | 4 = 132, and green 63 becomes 252 | 3 =
          // 255.
          rgba[4 * i] = static_cast<unsigned char>(r << 3 | r >> 2);
          rgba[4 * i + 1] = static_cast<unsigned char>(g << 2 | g >> 4);
          rgba[4 * i + 2] = static_cast<unsigned char>(b << 3 | b >> 2);
          rgba[4 * i + 3] = 255;
        }
      } else {
        const int kind = image.format == FORMAT_DXT1   ? squish::kDxt1
                         : image.format == FORMAT_DXT3 ? squish::kDxt3
                                                       : squish::kDxt5;
        squish::DecompressImage(rgba, w, h, p, kind);
      }
      // p points into the image's old pixels, so the expansion has to be complete before they are
      // replaced.
      image.setPixels(rgba, w, h, FORMAT_RGBA8, true, false);
      return image.toGrayscale(true, true);
    }
    default:
      return false;
  }
}

bool readHeights(const std::string& path, ImageBuffer& heights, std::string& reason) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // The dot must lie after the last slash: "maps.v2/brick" has no extension, while
  // "maps.v2/brick.png" gives ".png".
  const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                    ? path.substr(dot)
                                    : "";
  {
    StdioFile file(path.c_str(), "rb");
    if (!file) {
      reason = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    reason = refusalBeforeReading(file.get(), extension);
    if (!reason.empty()) return false;
    // The header was consumed by the check above, hence the seek. Luminance of other layouts has
    // been refused by then, and what the reader returns is already grey, so toHeights is skipped.
    if (is(extension, ".dds") && fseek(file.get(), 0, SEEK_SET) == 0 && isLuminanceDds(file.get())) {
      if (!readLuminanceDds(file.get(), heights, reason)) return false;
      return checkExtent(heights, reason);
    }
  }
  const bool read = is(extension, ".png") ? heights.loadPNGFullDepth(path.c_str(), true, false)
                                          : heights.load(path.c_str(), true, 0);
  if (!read) {
    StdioFile file(path.c_str(), "rb");
    reason = file ? reasonReadingFailed(file.get(), extension) : "cannot read: the file went away";
    return false;
  }
  // From here on only level 0 counts: toHeights sizes its buffer by width x height and leaves out
  // smaller levels.
  heights.mipLevelCount = 1;
  // Checked ahead of toHeights, so an oversized image is refused before a second buffer is
  // allocated for it.
  if (!checkExtent(heights, reason)) return false;
  if (!toHeights(heights)) {
    reason = "not an image the tool reads: no heights in its pixel format";
    return false;
  }
  return true;
}
