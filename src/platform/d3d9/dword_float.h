// Float-valued states (fog distances, point sizes, depth bias, LOD bias)
// travel as the bits of a DWORD.
#pragma once

#include <cstring>

#include "platform/win32/win32_types.h"

namespace d3d9gl {

inline DWORD floatToDword(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float dwordToFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace d3d9gl
