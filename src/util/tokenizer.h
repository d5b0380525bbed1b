// Tokenizer: splits a console line into number, word and single-character
// tokens. Blanks (tab, line feed, carriage return, space) separate tokens.
// Tokens are handed out in a fixed ring of reusable buffers, so a returned
// string stays valid for the next slotCount - 1 calls.
#pragma once

#include "util/growable_array.h"

// Says whether a character may start a word (and continue one, with digits).
using WordCharPredicate = bool (*)(char c);

// Letters a-z, A-Z and the underscore: the console's word characters.
bool isWordChar(char c);

class Tokenizer {
 public:
  explicit Tokenizer(unsigned slotCount);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;
  ~Tokenizer();

  // Keeps a private copy of line and starts at its beginning.
  void setText(const char* line);
  // Finds the next token; false at the end of the text.
  bool nextToken(WordCharPredicate isWord);
  // The next token as a string, or null at the end of the text.
  const char* getToken(WordCharPredicate isWord);

 private:
  struct Slot {
    char* buffer;
    unsigned size;
  };

  char* text = nullptr;
  unsigned length = 0;
  unsigned tokenStart = 0;
  unsigned position = 0;
  GrowableArray<Slot> slots;
  unsigned slotIndex = 0;
};
