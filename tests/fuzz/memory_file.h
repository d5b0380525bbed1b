// A fuzz input as a read-only stdio stream, for the readers that take one.
#pragma once

#include <cstdint>
#include <cstdio>

class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size)
      : file_(size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : nullptr) {}
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() {
    if (file_) fclose(file_);
  }
  FILE* get() const { return file_; }
  void rewind() const { fseek(file_, 0, SEEK_SET); }

 private:
  FILE* file_;
};
