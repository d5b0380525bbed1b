// Shader profiles ("vs_2_0", "ps_3_0", ...) and assembly version tokens
// ("vs.1.1", "ps_2_x", ...).
#pragma once

#include <string>

#include "platform/win32/win32_types.h"

namespace d3dx9 {

struct ShaderProfile {
  DWORD stage = 0;  // shader_blob::kStageVertex or kStagePixel
  int major = 0;
  int minor = 0;  // 0 for the _a/_b/_sw/_x variants of shader model 2 and 3
};

// A compile profile: vs_1_1, vs_2_0, vs_2_a, vs_2_sw, vs_3_0, vs_3_sw,
// ps_1_1 .. ps_1_4, ps_2_0, ps_2_a, ps_2_b, ps_2_sw, ps_3_0, ps_3_sw.
bool parseCompileProfile(const std::string& name, ShaderProfile& out);

// An assembly version token, with '.' or '_' between the parts:
// vs.1.0, vs.1.1, vs.2.0, vs.2.x, vs.2.sw, vs.3.0, ps.1.0 .. ps.1.4,
// ps.2.0, ps.2.x, ps.2.sw, ps.3.0.
bool parseAssemblyVersion(const std::string& token, ShaderProfile& out);

// D3DVS_VERSION / D3DPS_VERSION style token: 0xFFFE0300, 0xFFFF0200, ...
DWORD versionToken(const ShaderProfile& profile);

}  // namespace d3dx9
