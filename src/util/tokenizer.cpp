/*
 * Cuts a private copy of a line into tokens by moving two marks over it. nextToken skips blanks
 * from position and leaves the token as the range from tokenStart up to, not including, position;
 * getToken copies that range into the next buffer of the ring. Until setText has run, both report
 * the end of the text.
 */
#include "util/tokenizer.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

Tokenizer::Tokenizer(unsigned slotCount) {
  assert(slotCount >= 1);
  for (unsigned i = 0; i < slotCount; i++) slots.add(Slot{nullptr, 0});
  // The first getToken advances to slot 0.
  slotIndex = slotCount - 1;
}

Tokenizer::~Tokenizer() {
  for (Slot& slot : slots) std::free(slot.buffer);
  std::free(text);
}

void Tokenizer::setText(const char* line) {
  std::free(text);
  std::size_t n = std::strlen(line);
  text = static_cast<char*>(std::malloc(n + 1));
  if (text == nullptr) std::abort();
  std::memcpy(text, line, n + 1);
  length = static_cast<unsigned>(n);
  tokenStart = 0;
  position = 0;
}

bool Tokenizer::nextToken(WordCharPredicate isWord) {
  if (text == nullptr) return false;
  tokenStart = position;
  while (tokenStart < length && isBlank(text[tokenStart])) tokenStart++;
  // Counts the first character in, so one that starts neither a number nor a word comes out alone:
  // "a1(" gives "a1", then "(".
  position = tokenStart + 1;
  if (tokenStart >= length) return false;
  char first = text[tokenStart];
  // The scans below test no length: they stop at the closing NUL, which isWord must therefore
  // refuse. "1.2.3x" gives "1.2.3", then "x".
  if (isDigit(first)) {
    while (isDigit(text[position]) || text[position] == '.') position++;
  } else if (isWord(first)) {
    while (isWord(text[position]) || isDigit(text[position])) position++;
  }
  return true;
}

const char* Tokenizer::getToken(WordCharPredicate isWord) {
  if (!nextToken(isWord)) return nullptr;
  slotIndex = (slotIndex + 1) % slots.getCount();
  Slot& slot = slots[slotIndex];
  unsigned tokenLength = position - tokenStart;
  if (slot.size < tokenLength + 1) {
    std::free(slot.buffer);
    slot.buffer = static_cast<char*>(std::malloc(tokenLength + 1));
    if (slot.buffer == nullptr) std::abort();
    slot.size = tokenLength + 1;
  }
  std::memcpy(slot.buffer, text + tokenStart, tokenLength);
  slot.buffer[tokenLength] = '\0';
  return slot.buffer;
}
