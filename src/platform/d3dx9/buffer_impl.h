// Buffers made inside the layer: compiled code and message text.
#pragma once

#include <cstddef>
#include <string>

#include "platform/d3dx9/d3dx9.h"

namespace d3dx9 {

// A buffer holding a copy of size bytes (zeros when bytes is null), with
// one reference; null when memory runs out.
ID3DXBuffer* makeBuffer(const void* bytes, std::size_t size);

// A buffer holding text and its terminating NUL.
ID3DXBuffer* makeTextBuffer(const std::string& text);

// The program text that the compiler and the assembler are given: up to
// length bytes or the first NUL, whichever comes first.
std::string sourceText(const char* data, std::size_t length);

// Hands message to the caller as its error buffer, when it asked for one,
// and returns result.
HRESULT failWithMessage(const std::string& message, ID3DXBuffer** errors, HRESULT result);

}  // namespace d3dx9
