/*
 * Cuts logged text into lines, keeps each one as its own heap string and joins them on request.
 * logError and getErrorLogText work on the single errorLog object.
 */
#include "framework/error_log.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "framework/heap_string.h"

constinit ErrorLog errorLog;

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

ErrorLog::~ErrorLog() {
  for (char* entry : entries) std::free(entry);
}

void ErrorLog::addText(const char* text) {
  assert(text != nullptr);
  const char* p = text;
  while (*p != '\0') {
    const char* lineEnd = p;
    while (*lineEnd != '\0' && !isLineBreak(*lineEnd)) lineEnd++;
    entries.add(copyToHeap(p, static_cast<std::size_t>(lineEnd - p)));
    // The whole run of breaks is skipped, so "a\r\n\r\nb" gives two entries, "a" and "b".
    p = lineEnd;
    while (isLineBreak(*p)) p++;
  }
}

char* ErrorLog::joinText() const {
  std::size_t total = 0;
  for (const char* entry : entries) total += std::strlen(entry) + 1;
  // Entries "ab" and "c" give total = 3 + 2, so 6 bytes with the NUL.
  char* text = static_cast<char*>(std::malloc(total + 1));
  if (text == nullptr) std::abort();
  char* out = text;
  for (const char* entry : entries) {
    std::size_t length = std::strlen(entry);
    std::memcpy(out, entry, length);
    out += length;
    *out++ = '\n';
  }
  *out = '\0';
  return text;
}

void logError(const char* text) { errorLog.addText(text); }

char* getErrorLogText() { return errorLog.joinText(); }
