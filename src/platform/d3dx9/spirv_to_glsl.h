// SPIR-V from the HLSL front end to contract-following GLSL 4.50 and the
// constant table, through SPIRV-Cross's reflection and GLSL back end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

// explicitRegisters: globals bound with register(cN), by name.
bool spirvToGlsl(const std::vector<std::uint32_t>& spirv, const ShaderProfile& profile,
                 const std::map<std::string, UINT>& explicitRegisters, CompiledShader& out, std::string& errors);

}  // namespace d3dx9
