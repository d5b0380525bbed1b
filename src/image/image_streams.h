// The file readers over an already open stdio stream, reading from the
// current position. The path operations of ImageBuffer and VolumeBuffer
// open the file and call these; the fuzz targets feed them memory streams.
// Each starts from an empty image and leaves it empty when it fails.
#pragma once

#include <cstdio>

class ImageBuffer;
class VolumeBuffer;

bool readDDSImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps);
bool readDDSVolume(FILE* file, VolumeBuffer& volume);
bool readPNGImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps);
// As readPNGImage, but the samples as stored (ImageBuffer::loadPNGFullDepth).
bool readPNGImageFullDepth(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps);
bool readTGAImage(FILE* file, ImageBuffer& image, bool rgbOrder, bool wantMipmaps);

// Opens path and runs reader on it; a file that cannot be opened leaves the
// image cleared and gives false.
using ImageStreamReader = bool (*)(FILE*, ImageBuffer&, bool rgbOrder, bool wantMipmaps);
bool readImageFile(const char* path, ImageBuffer& image, bool rgbOrder, bool wantMipmaps,
                   ImageStreamReader reader);
