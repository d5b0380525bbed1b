// The ID3DXConstantTable of a compiled program.
#pragma once

#include "platform/d3dx9/constant_layout.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dx9 {

// A table with one reference; null when memory runs out.
ID3DXConstantTable* makeConstantTable(ConstantTableData data);

}  // namespace d3dx9
