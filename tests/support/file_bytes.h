// Builds little-endian test files byte by byte, independently of the writers
// under test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct FileBytes {
  std::vector<unsigned char> bytes;

  FileBytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  FileBytes& f32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return u32(bits);
  }
  FileBytes& fill(std::size_t count, unsigned char first) {
    for (std::size_t i = 0; i < count; i++) bytes.push_back(static_cast<unsigned char>(first + i));
    return *this;
  }
  // Writes the bytes (or only the first `length`) to path.
  void write(const std::string& path, std::size_t length = SIZE_MAX) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::size_t n = length < bytes.size() ? length : bytes.size();
    if (n > 0) std::fwrite(bytes.data(), 1, n, file);
    std::fclose(file);
  }
};

// A file name unique to the running test case, in the working directory.
std::string testFilePath(const char* suffix);
