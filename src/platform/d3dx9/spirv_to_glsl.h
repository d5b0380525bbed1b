// SPIR-V from the HLSL front end to contract-following GLSL 4.50 and the
// constant table, through SPIRV-Cross's reflection and GLSL back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

bool spirvToGlsl(const std::vector<std::uint32_t>& spirv, const ShaderProfile& profile,
                 CompiledShader& out, std::string& errors);

}  // namespace d3dx9
