#include "platform/d3dx9/translate_hlsl.h"

#include "platform/d3dx9/bracket_check.h"
#include "platform/d3dx9/explicit_registers.h"
#include "platform/d3dx9/hlsl_source_limits.h"
#include "platform/d3dx9/hlsl_to_spirv.h"
#include "platform/d3dx9/spirv_to_glsl.h"

namespace d3dx9 {

bool translateHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                   std::string& errors) {
  // The front end recurses over expressions, and crashes on some brackets
  // that do not pair up: check both, macros expanded, before it parses.
  std::string expanded;
  if (!preprocessHlsl(source, options, expanded, errors) || !checkHlslNesting(expanded, errors) ||
      !bracketsBalance(expanded, errors)) {
    return false;
  }
  std::vector<std::uint32_t> spirv;
  if (!hlslToSpirv(source, options, spirv, errors)) return false;
  return spirvToGlsl(spirv, options.profile, explicitConstantRegisters(expanded), out, errors);
}

}  // namespace d3dx9
