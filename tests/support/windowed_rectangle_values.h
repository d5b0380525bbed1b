// The four saved windowed-rectangle settings as lines of a settings file,
// for tests that start the program with a window saved somewhere.
#pragma once

#include <cstdio>
#include <string>

inline std::string windowedRectangleValues(int left, int top, int right, int bottom) {
  char values[256];
  std::snprintf(values, sizeof values,
                "\"WindowedLeft\"=dword:%08x\n\"WindowedTop\"=dword:%08x\n\"WindowedRight\"=dword:%08x\n"
                "\"WindowedBottom\"=dword:%08x\n",
                static_cast<unsigned>(left), static_cast<unsigned>(top), static_cast<unsigned>(right),
                static_cast<unsigned>(bottom));
  return values;
}
