/*
 * Parses command-line numbers strictly: the conversion must reach the end of the text and the
 * result must be in range before it is stored.
 */
#include "tools/common/option_numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

bool parseIntOption(const char* text, int low, int high, int& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so an older error would otherwise
  // reject a good number.
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool parseSizeOption(const char* text, int maxExtent, int& width, int& height) {
  if (text == nullptr) return false;
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  // The split is at the first x, so 64x32x2 leaves 32x2 for the height, which is rejected at its
  // x.
  std::string w(text, x);
  return parseIntOption(w.c_str(), 1, maxExtent, width) && parseIntOption(x + 1, 1, maxExtent, height);
}

bool parseFloatOption(const char* text, float low, bool lowIncluded, float& value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  float parsed = std::strtof(text, &end);
  // strtof accepts inf and nan as complete numbers, hence the finite check.
  if (errno != 0 || *end != '\0' || !std::isfinite(parsed)) return false;
  if (parsed < low || (!lowIncluded && parsed == low)) return false;
  value = parsed;
  return true;
}
