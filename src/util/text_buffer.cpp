/*
 * Manages the text's storage and builds a small formatter on it. Assigning and inserting first ask
 * grownCapacity what the result needs: the current capacity means working in place, a larger one
 * means filling a new block before the old is freed. Appending is an insertion at the end, and the
 * + operators and the formatter add their text by appending. The NUL at data[length] is set again
 * or moved along with the tail at each change.
 */
#include "util/text_buffer.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Never returns null, so callers use the block unchecked. It comes from malloc and must go back
// through free.
char* allocate(unsigned bytes) {
  char* block = static_cast<char*>(std::malloc(bytes));
  if (block == nullptr) std::abort();  // out of memory is fatal
  return block;
}

}  // namespace

TextBuffer::TextBuffer() : TextBuffer(32u) {}

// With asserts compiled out a capacity of 0 becomes 1, which leaves room for the NUL and keeps the
// doubling in grownCapacity from sticking at 0.
TextBuffer::TextBuffer(unsigned initialCapacity)
    : data(allocate(initialCapacity < 1 ? 1 : initialCapacity)),
      length(0),
      capacity(initialCapacity < 1 ? 1 : initialCapacity) {
  assert(initialCapacity >= 1);
  data[0] = '\0';
}

TextBuffer::TextBuffer(const char* text) : TextBuffer(text, static_cast<unsigned>(std::strlen(text))) {}

// The storage fits exactly, so the next append doubles it: "abc" starts with capacity 4.
TextBuffer::TextBuffer(const char* text, unsigned count)
    : data(allocate(count + 1)), length(count), capacity(count + 1) {
  if (count > 0) std::memcpy(data, text, count);
  data[count] = '\0';
}

TextBuffer::TextBuffer(const TextBuffer& other)
    : data(allocate(other.capacity)), length(other.length), capacity(other.capacity) {
  // The extra byte is the NUL. The copy takes over the capacity too, not just the text.
  std::memcpy(data, other.data, other.length + 1);
}

TextBuffer& TextBuffer::operator=(const TextBuffer& other) {
  if (this != &other) assign(other);
  return *this;
}

TextBuffer::~TextBuffer() { std::free(data); }

// Equality already grows. With capacity 32, 30 characters stay at 32, 31 give 64, and 100 pass 64
// and stop at 128.
unsigned TextBuffer::grownCapacity(unsigned count) const {
  unsigned grown = capacity;
  if (count + 1 >= grown) {
    do {
      grown *= 2;
    } while (grown < count + 1);
  }
  return grown;
}

void TextBuffer::assign(const char* text) { assign(text, static_cast<unsigned>(std::strlen(text))); }

void TextBuffer::assign(const TextBuffer& text) {
  if (&text == this) return;
  assign(text.data, text.length);
}

void TextBuffer::assign(const char* text, unsigned count) {
  unsigned needed = grownCapacity(count);
  if (needed != capacity) {
    // The old contents are not kept, so new storage replaces the old.
    char* fresh = allocate(needed);
    if (count > 0) std::memcpy(fresh, text, count);
    // Freed only after the copy, since text may point into the old block.
    std::free(data);
    data = fresh;
    capacity = needed;
  } else if (count > 0) {
    // memmove, because text may overlap data.
    std::memmove(data, text, count);
  }
  length = count;
  data[length] = '\0';
}

void TextBuffer::append(const char* text) { append(text, static_cast<unsigned>(std::strlen(text))); }

void TextBuffer::append(const TextBuffer& text) {
  // Appending a buffer to itself must read the text before it moves.
  TextBuffer copy(text);
  append(copy.data, copy.length);
}

void TextBuffer::append(const char* text, unsigned count) { insert(length, text, count); }

bool TextBuffer::insert(unsigned index, const char* text, unsigned count) {
  // An index equal to length is valid and is how append works.
  if (index > length) return false;
  unsigned needed = grownCapacity(length + count);
  if (needed != capacity) {
    // The inserted text may lie inside our own storage.
    char* grown = allocate(needed);
    std::memcpy(grown, data, index);
    if (count > 0) std::memcpy(grown + index, text, count);
    // The tail includes the NUL. Inserting "cd" at 2 in "abef" moves 4 - 2 + 1 = 3 bytes to offset
    // 4.
    std::memcpy(grown + index + count, data + index, length - index + 1);
    std::free(data);
    data = grown;
    capacity = needed;
  } else {
    // The tail has to move first, or the new text would overwrite it.
    std::memmove(data + index + count, data + index, length - index + 1);
    if (count > 0) std::memmove(data + index, text, count);
  }
  length += count;
  return true;
}

bool TextBuffer::erase(unsigned index, unsigned count) {
  // Comparing with length - index avoids the wrap that index + count could have: 2 + 4294967295
  // would come out as 1.
  if (index > length || count > length - index) return false;
  std::memmove(data + index, data + index + count, length - index - count + 1);
  length -= count;
  return true;
}

bool TextBuffer::find(char c, unsigned start, unsigned* foundIndex) const {
  // On failure foundIndex is left untouched.
  for (unsigned i = start; i < length; i++) {
    if (data[i] == c) {
      if (foundIndex != nullptr) *foundIndex = i;
      return true;
    }
  }
  return false;
}

TextBuffer operator+(const char* left, const TextBuffer& right) {
  TextBuffer result(left);
  result.append(right);
  return result;
}

TextBuffer operator+(const TextBuffer& left, const char* right) {
  TextBuffer result(left);
  result.append(right);
  return result;
}

void appendFormat(TextBuffer& buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // run marks the start of the text not yet appended. Each turn appends up to the next %, handles
  // the character after it and steps over both.
  const char* run = format;
  while (true) {
    const char* percent = std::strchr(run, '%');
    if (percent == nullptr) {
      buffer.append(run);
      break;
    }
    buffer.append(run, static_cast<unsigned>(percent - run));
    char conversion = percent[1];
    // A lone % at the end is dropped. This break leaves the loop, while those inside the switch
    // leave only the switch.
    if (conversion == '\0') break;
    char number[512];
    switch (conversion) {
      case 'd':
        std::snprintf(number, sizeof number, "%d", va_arg(args, int));
        buffer.append(number);
        break;
      case 'x':
        std::snprintf(number, sizeof number, "%x", va_arg(args, unsigned));
        buffer.append(number);
        break;
      case 'X':
        std::snprintf(number, sizeof number, "%X", va_arg(args, unsigned));
        buffer.append(number);
        break;
      case 'f':
        // Large doubles print hundreds of digits; size the text first.
        {
          double value = va_arg(args, double);
          int needed = std::snprintf(nullptr, 0, "%f", value);
          // needed does not count the NUL, so 511 characters still fit the local array and 512 go
          // to the heap.
          if (needed < static_cast<int>(sizeof number)) {
            std::snprintf(number, sizeof number, "%f", value);
            buffer.append(number);
          } else {
            char* text = allocate(static_cast<unsigned>(needed) + 1);
            std::snprintf(text, static_cast<unsigned>(needed) + 1, "%f", value);
            buffer.append(text);
            std::free(text);
          }
        }
        break;
      case 'g':
        std::snprintf(number, sizeof number, "%g", va_arg(args, double));
        buffer.append(number);
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        // A null string appends nothing, but its argument has been consumed, so later conversions
        // stay in step.
        if (text != nullptr) buffer.append(text);
        break;
      }
      case '%':
        buffer.append("%", 1);
        break;
      default:
        break;
    }
    // Unknown conversions are skipped here as well: "a%qb" gives "ab".
    run = percent + 2;
  }
  va_end(args);
}
