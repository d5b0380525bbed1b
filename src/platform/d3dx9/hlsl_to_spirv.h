// The HLSL front end: Direct3D 9 HLSL to SPIR-V through glslang.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

// The program text after glslang's preprocessor (macros expanded,
// directives gone); false with its messages in errors.
bool preprocessHlsl(const std::string& source, const HlslOptions& options, std::string& out,
                    std::string& errors);

// False with glslang's messages in errors.
bool hlslToSpirv(const std::string& source, const HlslOptions& options, std::vector<std::uint32_t>& spirv,
                 std::string& errors);

}  // namespace d3dx9
