#include "framework/error_log.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

constinit ErrorLog errorLog;

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

char* copyText(const char* text, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) std::abort();  // out of memory is fatal
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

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
    entries.add(copyText(p, static_cast<std::size_t>(lineEnd - p)));
    p = lineEnd;
    while (isLineBreak(*p)) p++;
  }
}

char* ErrorLog::joinText() const {
  std::size_t total = 0;
  for (const char* entry : entries) total += std::strlen(entry) + 1;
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
