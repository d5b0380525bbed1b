// Helpers of the image tests: pixel blocks from the C heap (images free
// their blocks with free), and a fixture with a scratch folder for files.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_contents.h"
#include "support/temp_folder.h"

using Bytes = std::vector<unsigned char>;

// A malloc'd copy of the values, for setPixels.
template <typename T>
unsigned char* blockOf(const std::vector<T>& values) {
  auto* block = static_cast<unsigned char*>(malloc(values.size() * sizeof(T)));
  memcpy(block, values.data(), values.size() * sizeof(T));
  return block;
}
inline unsigned char* blockOf(const Bytes& bytes) { return blockOf<unsigned char>(bytes); }

// A malloc'd block of bytes that differ from their neighbours.
inline unsigned char* countingBlock(size_t bytes) {
  auto* block = static_cast<unsigned char*>(malloc(bytes));
  for (size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>(i * 13 + 5);
  return block;
}

class FileTest : public ::testing::Test {
 protected:
  // Writes bytes to a file of the scratch folder and returns its path.
  std::string put(const Bytes& bytes, const char* name = "input") {
    std::string path = dir.file(name);
    writeFileBytes(path, bytes);
    return path;
  }
  TempFolder dir;
};
