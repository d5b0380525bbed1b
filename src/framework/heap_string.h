// Heap copies of strings, for the containers that own their strings and
// release them with std::free.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

// The length characters at text, then a NUL.
inline char* copyToHeap(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) std::abort();  // out of memory is fatal
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

inline char* copyToHeap(const char* text) { return copyToHeap(text, std::strlen(text)); }
