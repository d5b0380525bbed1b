// The 18-byte TGA header as this library reads and writes it (little-endian).
#pragma once

namespace tga {

constexpr int kHeaderBytes = 18;

constexpr int kOffsetIdLength = 0;
constexpr int kOffsetColorMapType = 1;
constexpr int kOffsetImageType = 2;
constexpr int kOffsetColorMapFirst = 3;
constexpr int kOffsetColorMapLength = 5;
constexpr int kOffsetColorMapEntryBits = 7;
constexpr int kOffsetWidth = 12;
constexpr int kOffsetHeight = 14;
constexpr int kOffsetPixelDepth = 16;
constexpr int kOffsetDescriptor = 17;

constexpr int kImageTypeColorMapped = 1;
constexpr int kImageTypeTrueColor = 2;
constexpr int kImageTypeRunLengthBit = 8;
// Descriptor: bits 0-3 count the alpha bits; bit 5 set puts row 0 at the top.
constexpr int kDescriptorTopDown = 0x20;

}  // namespace tga
