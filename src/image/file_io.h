// Small helpers of the file readers and writers: a stdio file that closes
// itself, exact reads, the size of what is left, little-endian fields.
#pragma once

#include <cstdint>
#include <cstdio>

class StdioFile {
 public:
  StdioFile(const char* path, const char* mode) : file_(fopen(path, mode)) {}
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;
  ~StdioFile() { close(); }

  FILE* get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes now; false when buffered data could not be written.
  bool close();

 private:
  FILE* file_;
};

// Closes a file that was written; when the writing or the closing failed,
// removes the partial file, keeping errno as the failure left it. Returns
// whether all of it succeeded.
bool finishWrite(StdioFile& file, const char* path, bool written);

// Reads exactly size bytes; false on a short read.
bool readExact(FILE* file, void* buffer, size_t size);
bool writeExact(FILE* file, const void* buffer, size_t size);

// Bytes from the current position to the end of the file; -1 when the
// stream cannot seek.
int64_t remainingBytes(FILE* file);

inline uint32_t readLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t readLE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline void writeLE32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void writeLE16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
