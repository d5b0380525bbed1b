// Direct3D 9 shader assembly, read into instructions: the version token,
// then one instruction per line with its modifiers and operands. Comments
// start with "//" or ";" and run to the end of the line, or sit between
// "/*" and "*/". Everything is case-insensitive.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx9/shader_profile.h"

namespace d3dx9 {

enum class AsmRegister {
  Temp,         // rN
  Constant,     // cN, c[a0.x + N]
  Input,        // vN
  Texture,      // tN (pixel texture coordinates; vertex: none)
  Sampler,      // sN
  Address,      // a0
  Position,     // oPos
  Fog,          // oFog
  PointSize,    // oPts
  ColorOut,     // oDN (vertex colour outputs)
  TexCoordOut,  // oTN
  Output,       // oN (vs_3_0)
  PixelColor,   // oCN
  PixelDepth,   // oDepth
  PixelPos,     // vPos
  PixelFace,    // vFace
};

enum class AsmSourceModifier { None, Bias, Bx2, X2, Complement, Abs };

// Every instruction the assembler knows.
enum class AsmOp {
  // declarations
  Dcl,
  Def,
  // arithmetic
  Nop,
  Mov,
  Add,
  Sub,
  Mul,
  Mad,
  Dp3,
  Dp4,
  Dp2add,
  Min,
  Max,
  Slt,
  Sge,
  Lrp,
  Frc,
  Abs,
  Cmp,
  Cnd,
  Nrm,
  Crs,
  Rcp,
  Rsq,
  Pow,
  Exp,
  Expp,
  Log,
  Logp,
  Sincos,
  Sgn,
  Lit,
  Dst,
  // matrices
  M4x4,
  M4x3,
  M3x4,
  M3x3,
  M3x2,
  // the address register (mov to a0 is a Mov)
  Mova,
  // texture
  Texkill,
  Tex,
  Texld,
  Texldp,
  Texldb,
  Texldl,
  Texcoord,
  Texcrd,
};

struct AsmOperand {
  AsmRegister file = AsmRegister::Temp;
  int index = 0;
  bool relative = false;  // c[a0.<relativeComponent> + index]
  int relativeComponent = 0;
  int swizzle[4] = {0, 1, 2, 3};
  bool mask[4] = {true, true, true, true};
  bool negate = false;
  AsmSourceModifier modifier = AsmSourceModifier::None;
};

struct AsmInstruction {
  int line = 0;
  AsmOp op = AsmOp::Nop;
  std::string opcode;     // its name as written, in lower case: "mov", "texld", ...
  bool saturate = false;  // _sat
  int shift = 0;          // _x2 1, _x4 2, _x8 3, _d2 -1, _d4 -2, _d8 -3
  std::string dclUsage;   // dcl_texcoord1 -> "texcoord", dcl_2d -> "2d"
  int dclIndex = 0;
  std::vector<AsmOperand> operands;  // destination first, where there is one
  float values[4] = {0, 0, 0, 0};    // def
};

struct AsmProgram {
  ShaderProfile version;
  std::vector<AsmInstruction> instructions;
};

// False with "line N: error: ..." messages in errors.
bool parseAssembly(const std::string& text, AsmProgram& out, std::string& errors);

}  // namespace d3dx9
