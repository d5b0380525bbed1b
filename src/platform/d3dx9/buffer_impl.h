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

}  // namespace d3dx9
