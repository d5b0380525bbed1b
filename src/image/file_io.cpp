/*
 * Wraps stdio calls so that success means the full byte count was transferred and, for written
 * files, that the close succeeded too.
 */
#include "image/file_io.h"

#include <cerrno>

bool StdioFile::close() {
  if (!file_) return true;
  bool ok = fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool readExact(FILE* file, void* buffer, size_t size) {
  return size == 0 || fread(buffer, 1, size, file) == size;
}

bool writeExact(FILE* file, const void* buffer, size_t size) {
  return size == 0 || fwrite(buffer, 1, size, file) == size;
}

int64_t remainingBytes(FILE* file) {
  long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
  long end = ftell(file);
  if (end < 0 || fseek(file, here, SEEK_SET) != 0) return -1;
  return int64_t(end) - here;
}

bool finishWrite(StdioFile& file, const char* path, bool written) {
  // The close stands first so that it runs even when written is false; the file is then already
  // closed when it is removed.
  bool ok = file.close() && written;
  if (!ok) {
    // The caller reports why the write failed, not how the clean-up went.
    const int reason = errno;
    remove(path);
    errno = reason;
  }
  return ok;
}
