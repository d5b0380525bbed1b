// The translation itself, in this process: Direct3D 9 HLSL through
// glslang's preprocessor and front end to SPIR-V, then SPIRV-Cross to
// GLSL and the constant table. The shader translator program runs it;
// compileHlsl (hlsl_compiler.h) calls that program.
#pragma once

#include <string>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

// False with the compiler's messages in errors (one per line).
bool translateHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                   std::string& errors);

}  // namespace d3dx9
