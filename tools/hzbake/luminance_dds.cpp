/*
 * Recognises luminance DDS files by their header and loads their first level as grey samples.
 * luminanceLayout looks at the header bytes alone, so callers can ask before committing to a
 * reader; readLuminanceDds asks it again, takes the texel size from the answer, and compares the
 * stated extent with the bytes left in the file before it allocates.
 */
#include "tools/hzbake/luminance_dds.h"

#include <cstdint>
#include <cstdlib>

#include "image/dds_file.h"
#include "image/file_io.h"
#include "image/image_buffer.h"
#include "image/mip_chain.h"

namespace {

constexpr uint32_t kAlphaPixels = 0x1;  // DDPF_ALPHAPIXELS
// Direct3D format numbers that some writers put where the FourCC goes.
constexpr uint32_t kD3dL8 = 50, kD3dA8L8 = 51, kD3dL16 = 81;

}  // namespace

LuminanceLayout luminanceLayout(const unsigned char* header) {
  const uint32_t flags = readLE32(header + dds::kOffsetPixelFormatFlags);
  // With this flag the number alone decides and the masks are not consulted. A real code such as
  // DXT1 matches none of the cases and gives None.
  if (flags & dds::DDPF_FOURCC) {
    switch (readLE32(header + dds::kOffsetFourCC)) {
      case kD3dL8:
        return LuminanceLayout::L8;
      case kD3dA8L8:
        return LuminanceLayout::A8L8;
      case kD3dL16:
        return LuminanceLayout::L16;
      default:
        return LuminanceLayout::None;
    }
  }
  if (!(flags & dds::DDPF_LUMINANCE)) return LuminanceLayout::None;
  const uint32_t bits = readLE32(header + dds::kOffsetBitCount);
  const uint32_t mask = readLE32(header + dds::kOffsetRedMask);
  // The alpha mask counts only when its flag is set; a leftover value in the field is otherwise
  // ignored.
  const uint32_t alphaMask = flags & kAlphaPixels ? readLE32(header + dds::kOffsetAlphaMask) : 0;
  if (bits == 8 && mask == 0xFF && alphaMask == 0) return LuminanceLayout::L8;
  if (bits == 16 && mask == 0xFFFF && alphaMask == 0) return LuminanceLayout::L16;
  // Sixteen bits with luminance in the low byte and no alpha at all are read the same way, since
  // the high byte is dropped in either case.
  if (bits == 16 && mask == 0x00FF && (alphaMask == 0xFF00 || alphaMask == 0)) return LuminanceLayout::A8L8;
  // Kept apart from None so that the caller can refuse the file by name instead of passing it on
  // as colour.
  return LuminanceLayout::Other;
}

bool readLuminanceDds(FILE* file, ImageBuffer& heights, std::string& reason) {
  heights.clear();
  unsigned char header[dds::kHeaderBytes];
  if (!readExact(file, header, sizeof header) || readLE32(header) != dds::kMagic) {
    reason = "cannot read: truncated DDS";
    return false;
  }
  const LuminanceLayout layout = luminanceLayout(header);
  if (layout == LuminanceLayout::None || layout == LuminanceLayout::Other) {
    reason = "not an image the tool reads: DDS luminance other than L8, L16 and A8L8";
    return false;
  }
  const uint32_t width = readLE32(header + dds::kOffsetWidth);
  const uint32_t height = readLE32(header + dds::kOffsetHeight);
  if (width < 1 || height < 1 || width > uint32_t(kMaxExtent) || height > uint32_t(kMaxExtent)) {
    reason = "cannot read: damaged DDS (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  const size_t texels = size_t(width) * height;
  const size_t texelBytes = layout == LuminanceLayout::L8 ? 1 : 2;
  const int64_t left = remainingBytes(file);
  // A 512 x 512 L16 file needs 524288 bytes after the header. Bytes beyond that, such as smaller
  // levels, are left unread.
  if (left < 0 || uint64_t(left) < texels * texelBytes) {
    reason = "cannot read: truncated DDS";
    return false;
  }
  auto* samples = static_cast<unsigned char*>(std::malloc(texels * texelBytes));
  if (samples == nullptr) {
    reason = "out of memory";
    return false;
  }
  if (!readExact(file, samples, texels * texelBytes)) {
    std::free(samples);
    reason = "cannot read: truncated DDS";
    return false;
  }
  int format = layout == LuminanceLayout::L16 ? FORMAT_I16 : FORMAT_I8;
  if (layout == LuminanceLayout::A8L8) {
    // The low byte of each little-endian pair, in place.
    for (size_t i = 0; i < texels; ++i) samples[i] = samples[2 * i];
    // If realloc fails the old block stays valid, merely larger than needed, and is used as it is.
    if (auto* smaller = static_cast<unsigned char*>(std::realloc(samples, texels))) samples = smaller;
  }
  heights.setPixels(samples, int(width), int(height), format, true, false);
  return true;
}
