// Direct3D 9 shader assembly to GLSL 4.50 following the device contract
// (platform/d3d9/shader_blob.h): cN reads float register N of the stage's
// register block (a def in the program takes its place), sN is texture
// unit N, vertex inputs sit at the attribute locations of their dcl usage,
// oTn/oDn (or vs_3_0 outputs by usage) and the pixel stage's tn/vn at the
// varying locations, and the vertex program ends with the pixel-centre
// line.
#pragma once

#include <string>

#include "platform/d3dx9/asm_parser.h"

namespace d3dx9 {

// False with "line N: error: ..." messages in errors.
bool translateAssembly(const AsmProgram& program, std::string& glsl, std::string& errors);

}  // namespace d3dx9
