// The error log: every failure met while the device and its resources are
// being created is written here, one entry per line, so that the shell can
// show the whole story in one message box when start-up fails.
#pragma once

#include "util/growable_array.h"

class ErrorLog {
 public:
  constexpr ErrorLog() = default;
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  ~ErrorLog();

  // Stores one entry per line of text. A run of carriage returns and line
  // feeds separates two lines; a leading break gives an empty first entry, a
  // trailing one adds nothing; an empty text stores nothing.
  void addText(const char* text);

  // Every entry followed by a line feed, in insertion order, as a newly
  // allocated string that the caller releases with std::free.
  char* joinText() const;

  unsigned getCount() const { return entries.getCount(); }
  const char* operator[](unsigned index) const { return entries[index]; }

 private:
  GrowableArray<char*> entries;  // heap strings, owned
};

// The program's one log. It is constant-initialised, so it exists before any
// static constructor (the application object's included) can log to it.
extern ErrorLog errorLog;

void logError(const char* text);
// The joined log for the start-up failure box; release it with std::free.
char* getErrorLogText();
