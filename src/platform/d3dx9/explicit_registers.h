// Globals that an HLSL program binds to a float register itself:
// "float4 tint : register(c5);".
#pragma once

#include <map>
#include <string>

#include "platform/win32/win32_types.h"

namespace d3dx9 {

// Name -> register index of every global declared with register(cN),
// comments ignored.
std::map<std::string, UINT> explicitConstantRegisters(const std::string& source);

}  // namespace d3dx9
