// Native UTF-8 text and the single-byte characters of the "A" entry points,
// each way.
#pragma once

#include <cstddef>
#include <string>

namespace win32 {

// Calls emit(code) for each code point of the NUL-terminated UTF-8 text that
// is a printable Latin-1 character (32..126 and 160..255). Other code points
// and malformed sequences are skipped.
template <typename Emit>
void forEachLatin1Character(const char* text, Emit emit) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned lead = *p;
    unsigned code = 0;
    std::size_t length = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      length = 4;
    } else {
      ++p;  // stray continuation or invalid lead byte
      continue;
    }
    std::size_t i = 1;
    for (; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      code = (code << 6) | (p[i] & 0x3F);
    }
    p += i;
    if (i != length) continue;  // truncated sequence: resynchronise
    bool overlong = (length == 2 && code < 0x80) || (length == 3 && code < 0x800) ||
                    (length == 4 && code < 0x10000);
    if (overlong) continue;
    if ((code >= 32 && code <= 126) || (code >= 160 && code <= 255)) emit(static_cast<int>(code));
  }
}

// The single-byte text of the "A" entry points (Latin-1) as UTF-8, for the
// native side: bytes from 128 on become two-byte sequences.
inline std::string latin1ToUtf8(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      out += static_cast<char>(*p);
    } else {
      out += static_cast<char>(0xC0 | (*p >> 6));
      out += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return out;
}

}  // namespace win32
