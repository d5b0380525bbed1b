// The names a console word or a command-line option chooses among: a
// table with one name per value of an enumeration (0, 1, ...), looked up
// ignoring letter case.
#pragma once

#include <strings.h>

// The value's name, or "unknown" for a value outside the table.
template <typename Enum, int count>
const char* nameIn(const char* const (&names)[count], Enum value) {
  const int index = static_cast<int>(value);
  return index >= 0 && index < count ? names[index] : "unknown";
}

// The value named `name`, ignoring letter case; false (and *out left
// alone) for none or a null name.
template <typename Enum, int count>
bool findIn(const char* const (&names)[count], const char* name, Enum* out) {
  if (name == nullptr) return false;
  for (int i = 0; i < count; i++) {
    if (strcasecmp(names[i], name) == 0) {
      *out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}
