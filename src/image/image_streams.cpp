/*
 * Opens a path in binary mode, hands the stream to a format reader and closes it on return.
 */
#include "image/image_streams.h"

#include "image/file_io.h"
#include "image/image_buffer.h"

bool readImageFile(const char* path, ImageBuffer& image, bool rgbOrder, bool wantMipmaps,
                   ImageStreamReader reader) {
  StdioFile file(path, "rb");
  if (!file) {
    image.clear();
    return false;
  }
  return reader(file.get(), image, rgbOrder, wantMipmaps);
}
