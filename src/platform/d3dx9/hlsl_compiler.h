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
  DWORD flags = 0;                // the caller's D3DXSHADER_* flags, part of the cache key
};

struct CompiledShader {
  std::string glsl;
  ConstantTableData constants;
};

// False with the compiler's messages in errors (one per line). The
// translation runs in the shader translator program (isolated_call.h),
// or here where that cannot be started; with a cache folder set
// (d3dx9UseShaderCache) a program translated before is read from it.
bool compileHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                 std::string& errors);

// The translator's version as the cache keys know it: our translator
// program's build and the SPIR-V back end library's.
const std::string& translatorVersion();

}  // namespace d3dx9
