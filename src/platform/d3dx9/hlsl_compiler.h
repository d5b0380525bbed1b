// Direct3D 9 HLSL to a contract-following GLSL 4.50 program and its
// constant table (see platform/d3d9/shader_blob.h for the contract).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx9/constant_layout.h"
#include "platform/d3dx9/shader_profile.h"

namespace d3dx9 {

struct HlslOptions {
  std::string entryPoint = "main";
  ShaderProfile profile;
  std::vector<std::pair<std::string, std::string>> defines;
  bool rowMajorMatrices = false;  // default packing row_major instead of column_major
};

struct CompiledShader {
  std::string glsl;
  ConstantTableData constants;
};

// False with the compiler's messages in errors (one per line).
bool compileHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                 std::string& errors);

}  // namespace d3dx9
