// The console: its history of lines, and (as Application operations in
// console.cpp) typing, the console keys, running a line and copying the
// history to the clipboard.
#pragma once

#include "util/text_buffer.h"

struct ConsoleLine {
  TextBuffer text;
  ConsoleLine* previous;
  ConsoleLine* next;
};

// A doubly linked list of lines, appended at the end and kept for the life
// of the program.
struct ConsoleLineList {
  unsigned count = 0;
  ConsoleLine* first = nullptr;
  ConsoleLine* last = nullptr;

  ConsoleLineList() = default;
  ConsoleLineList(const ConsoleLineList&) = delete;
  ConsoleLineList& operator=(const ConsoleLineList&) = delete;
  ~ConsoleLineList();

  void append(const char* text, unsigned length);
  // One line per part of text between line feeds; what follows the last
  // line feed is the last line.
  void appendLines(const char* text);
  // Every line followed by a carriage return and a line feed.
  TextBuffer toClipboardText() const;
};
