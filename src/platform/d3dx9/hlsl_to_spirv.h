// The HLSL front end: Direct3D 9 HLSL to SPIR-V through glslang.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

// False with glslang's messages in errors.
bool hlslToSpirv(const std::string& source, const HlslOptions& options,
                 std::vector<std::uint32_t>& spirv, std::string& errors);

}  // namespace d3dx9
