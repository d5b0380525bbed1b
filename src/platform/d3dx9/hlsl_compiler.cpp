#include "platform/d3dx9/hlsl_compiler.h"

#include "platform/d3dx9/explicit_registers.h"
#include "platform/d3dx9/hlsl_to_spirv.h"
#include "platform/d3dx9/spirv_to_glsl.h"

namespace d3dx9 {

bool compileHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                 std::string& errors) {
  std::vector<std::uint32_t> spirv;
  if (!hlslToSpirv(source, options, spirv, errors)) return false;
  return spirvToGlsl(spirv, options.profile, explicitConstantRegisters(source), out, errors);
}

}  // namespace d3dx9
