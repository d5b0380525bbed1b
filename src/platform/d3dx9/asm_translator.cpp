#include "platform/d3dx9/asm_translator.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/semantics.h"

namespace d3dx9 {
namespace {

constexpr int kTempRegisters = 32;
constexpr int kSamplerUnits = 16;
constexpr int kInputRegisters = 16;
constexpr int kTexCoordRegisters = 8;
constexpr int kOutputRegisters = 12;
constexpr const char* kComponents = "xyzw";

enum class SamplerType { Tex2D, Cube, Volume };

// A float literal GLSL reads back as the same float.
std::string floatLiteral(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string s = text;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string maskSuffix(const bool mask[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    if (mask[i]) s += kComponents[i];
  }
  return s;
}

bool fullMask(const bool mask[4]) { return mask[0] && mask[1] && mask[2] && mask[3]; }

// Where a vs_3_0 output register goes.
struct OutputBinding {
  enum Kind { Position, PointSize, Fog, Varying } kind = Varying;
  int location = 0;
};

class Translator {
 public:
  Translator(const AsmProgram& program, std::string& errors)
      : program_(program), errors_(errors),
        vertex_(program.version.stage == shader_blob::kStageVertex),
        major_(program.version.major) {}

  bool run(std::string& glsl);

 private:
  bool fail(const AsmInstruction& in, const std::string& message) {
    errors_ += "line " + std::to_string(in.line) + ": error: " + message + "\n";
    return false;
  }

  bool declare(const AsmInstruction& in);
  bool translate(const AsmInstruction& in);
  bool translateTexture(const AsmInstruction& in);
  bool translateMatrix(const AsmInstruction& in, int rows, int width);

  // The value of a register without swizzle or modifiers (vec4).
  bool registerValue(const AsmInstruction& in, const AsmOperand& op, int offset, std::string& out);
  // A source operand with its swizzle, modifier and negation applied (vec4).
  bool source(const AsmInstruction& in, std::size_t n, std::string& out);
  // The selected scalar of a source: its last swizzled component.
  bool scalarSource(const AsmInstruction& in, std::size_t n, std::string& out);
  bool destination(const AsmInstruction& in, std::string& out);
  // Writes a vec4 expression through the destination's mask and the
  // instruction's shift and saturation.
  bool write(const AsmInstruction& in, const std::string& value, const bool* limit = nullptr);
  bool expectOperands(const AsmInstruction& in, std::size_t count);
  bool samplerOf(const AsmInstruction& in, int unit, SamplerType& type);
  std::string sample(SamplerType type, int unit, const std::string& coord, const std::string& op);

  const AsmProgram& program_;
  std::string& errors_;
  bool vertex_;
  int major_;

  std::map<int, std::string> defs_;           // cN -> vec4 literal
  std::map<int, int> vertexInputs_;           // vN -> attribute location
  std::map<int, OutputBinding> outputs_;      // vs_3_0 oN
  std::map<int, int> pixelInputs_;            // ps_3_0 vN -> varying location
  std::map<int, SamplerType> samplers_;       // declared sN
  std::set<int> usedSamplers_;
  std::set<int> temps_;
  std::set<int> texCoordInputs_;              // pixel tN read from varyings
  std::set<int> colorInputs_;                 // pixel vN (below 3.0)
  std::set<int> texCoordOutputs_, colorOutputs_, pixelColors_, usedOutputs_;
  bool usesAddress_ = false, writesPosition_ = false, writesPointSize_ = false;
  bool writesDepth_ = false, usesFog_ = false, usesPos_ = false, usesFace_ = false;
  bool needsLegacyExp_ = false, needsLegacyLog_ = false, needsLog_ = false, needsLit_ = false;
  std::vector<std::string> body_;
};

bool Translator::expectOperands(const AsmInstruction& in, std::size_t count) {
  if (in.operands.size() == count) return true;
  return fail(in, "'" + in.opcode + "' takes " + std::to_string(count) + " operands, found " +
                      std::to_string(in.operands.size()));
}

bool Translator::declare(const AsmInstruction& in) {
  if (in.opcode == "def") {
    const AsmOperand& r = in.operands[0];
    const int limit = vertex_ ? shader_blob::kVertexConstantRegisters
                              : shader_blob::kPixelConstantRegisters;
    if (r.file != AsmRegister::Constant || r.relative || r.index >= limit) {
      return fail(in, "def needs a constant register c0..c" + std::to_string(limit - 1));
    }
    defs_[r.index] = "vec4(" + floatLiteral(in.values[0]) + ", " + floatLiteral(in.values[1]) +
                     ", " + floatLiteral(in.values[2]) + ", " + floatLiteral(in.values[3]) + ")";
    return true;
  }
  // dcl
  if (!expectOperands(in, 1)) return false;
  const AsmOperand& r = in.operands[0];
  if (r.file == AsmRegister::Sampler) {
    if (vertex_) return fail(in, "vertex texture samplers are not supported");
    if (r.index >= kSamplerUnits) return fail(in, "sampler register s" + std::to_string(r.index) + " out of range");
    if (in.dclUsage == "2d") samplers_[r.index] = SamplerType::Tex2D;
    else if (in.dclUsage == "cube") samplers_[r.index] = SamplerType::Cube;
    else if (in.dclUsage == "volume") samplers_[r.index] = SamplerType::Volume;
    else return fail(in, "unsupported sampler type 'dcl_" + in.dclUsage + "'");
    return true;
  }
  if (!vertex_ && major_ < 3) {
    // ps.2.x: "dcl t0.xy", "dcl v0"; the registers are read from varyings anyway.
    if ((r.file == AsmRegister::Texture && r.index < kTexCoordRegisters) ||
        (r.file == AsmRegister::Input && r.index < 2)) {
      return true;
    }
    return fail(in, "dcl of an unsupported register");
  }
  Semantic semantic;
  std::string usage = in.dclUsage;
  for (char& c : usage) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!parseSemantic(usage, semantic)) return fail(in, "dcl needs a usage such as dcl_texcoord0");
  semantic.index = in.dclIndex;
  const std::string key = usage + std::to_string(in.dclIndex);
  if (vertex_ && r.file == AsmRegister::Input) {
    if (r.index >= kInputRegisters) return fail(in, "input register out of range");
    const int location = vertexAttribLocation(semantic);
    if (location < 0) return fail(in, "vertex input usage " + key + " is not supported");
    vertexInputs_[r.index] = location;
    return true;
  }
  if (vertex_ && r.file == AsmRegister::Output && major_ >= 3) {
    if (r.index >= kOutputRegisters) return fail(in, "output register out of range");
    OutputBinding binding;
    if (semantic.name == "POSITION" && semantic.index == 0) binding.kind = OutputBinding::Position;
    else if (semantic.name == "PSIZE" && semantic.index == 0) binding.kind = OutputBinding::PointSize;
    else if (semantic.name == "FOG" && semantic.index == 0) binding.kind = OutputBinding::Fog;
    else if ((binding.location = varyingLocation(semantic)) < 0) {
      return fail(in, "vertex output usage " + key + " is not supported");
    }
    outputs_[r.index] = binding;
    return true;
  }
  if (!vertex_ && r.file == AsmRegister::Input) {
    if (r.index >= kInputRegisters) return fail(in, "input register out of range");
    const int location = varyingLocation(semantic);
    if (location < 0) return fail(in, "pixel input usage " + key + " is not supported");
    pixelInputs_[r.index] = location;
    return true;
  }
  return fail(in, "dcl of an unsupported register");
}

bool Translator::registerValue(const AsmInstruction& in, const AsmOperand& op, int offset,
                               std::string& out) {
  const int index = op.index + offset;
  const std::string n = std::to_string(index);
  switch (op.file) {
    case AsmRegister::Temp:
      if (index >= kTempRegisters) return fail(in, "temporary register r" + n + " out of range");
      temps_.insert(index);
      out = "r" + n;
      return true;
    case AsmRegister::Constant: {
      const int limit = vertex_ ? shader_blob::kVertexConstantRegisters
                                : shader_blob::kPixelConstantRegisters;
      if (index >= limit) return fail(in, "constant register c" + n + " out of range");
      if (op.relative) {
        if (!vertex_) return fail(in, "relative addressing needs a vertex program");
        usesAddress_ = true;
        out = std::string("hd_c[clamp(a0.") + kComponents[op.relativeComponent] + " + " + n +
              ", 0, " + std::to_string(limit - 1) + ")]";
      } else if (defs_.count(index) != 0) {
        out = "hd_def" + n;
      } else {
        out = "hd_c[" + n + "]";
      }
      return true;
    }
    case AsmRegister::Input:
      if (vertex_) {
        if (vertexInputs_.count(index) == 0) return fail(in, "v" + n + " is used without a dcl");
      } else if (major_ >= 3) {
        if (pixelInputs_.count(index) == 0) return fail(in, "v" + n + " is used without a dcl");
      } else {
        if (index >= 2) return fail(in, "colour input v" + n + " out of range");
        colorInputs_.insert(index);
      }
      out = "hd_v" + n;
      return true;
    case AsmRegister::Texture:
      if (vertex_ || major_ >= 3) return fail(in, "texture register t" + n + " needs a pixel program below 3.0");
      if (index >= kTexCoordRegisters) return fail(in, "texture register t" + n + " out of range");
      texCoordInputs_.insert(index);
      out = "hd_t" + n;
      return true;
    case AsmRegister::Address:
      if (!vertex_ || index != 0) return fail(in, "only vertex programs have the address register a0");
      usesAddress_ = true;
      out = "vec4(a0)";
      return true;
    case AsmRegister::PixelPos:
      if (vertex_ || major_ < 3) return fail(in, "vPos needs ps_3_0");
      usesPos_ = true;
      out = "hd_vPos";
      return true;
    case AsmRegister::PixelFace:
      if (vertex_ || major_ < 3) return fail(in, "vFace needs ps_3_0");
      usesFace_ = true;
      out = "hd_vFace";
      return true;
    case AsmRegister::Sampler:
      return fail(in, "a sampler is not a value");
    default:
      return fail(in, "output registers cannot be read");
  }
}

bool Translator::source(const AsmInstruction& in, std::size_t n, std::string& out) {
  const AsmOperand& op = in.operands[n];
  std::string value;
  if (!registerValue(in, op, 0, value)) return false;
  const bool identity = op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 &&
                        op.swizzle[3] == 3;
  if (!identity) {
    value += '.';
    for (int i = 0; i < 4; ++i) value += kComponents[op.swizzle[i]];
  }
  switch (op.modifier) {
    case AsmSourceModifier::Bias: value = "(" + value + " - 0.5)"; break;
    case AsmSourceModifier::Bx2: value = "(2.0 * " + value + " - 1.0)"; break;
    case AsmSourceModifier::X2: value = "(2.0 * " + value + ")"; break;
    case AsmSourceModifier::Complement: value = "(1.0 - " + value + ")"; break;
    case AsmSourceModifier::Abs: value = "abs(" + value + ")"; break;
    case AsmSourceModifier::None: break;
  }
  out = op.negate ? "(-" + value + ")" : value;
  return true;
}

bool Translator::scalarSource(const AsmInstruction& in, std::size_t n, std::string& out) {
  std::string value;
  if (!source(in, n, value)) return false;
  out = "(" + value + ").w";
  return true;
}

bool Translator::destination(const AsmInstruction& in, std::string& out) {
  const AsmOperand& op = in.operands[0];
  if (op.negate || op.modifier != AsmSourceModifier::None || op.relative) {
    return fail(in, "a destination takes no modifiers");
  }
  const bool ordered = [&] {
    // A write mask keeps x, y, z, w order; a swizzle-like ".yx" is no mask.
    int last = -1;
    int count = 0;
    for (int i = 0; i < 4; ++i) count += op.mask[i] ? 1 : 0;
    for (int i = 0; i < count; ++i) {
      if (op.swizzle[i] <= last) return false;
      last = op.swizzle[i];
    }
    return true;
  }();
  if (!ordered) return fail(in, "bad write mask");
  const std::string n = std::to_string(op.index);
  switch (op.file) {
    case AsmRegister::Temp:
      if (op.index >= kTempRegisters) return fail(in, "temporary register r" + n + " out of range");
      temps_.insert(op.index);
      out = "r" + n;
      return true;
    case AsmRegister::Position:
      if (!vertex_ || major_ >= 3) return fail(in, "oPos needs a vertex program below 3.0");
      writesPosition_ = true;
      out = "hd_oPos";
      return true;
    case AsmRegister::Fog:
      if (!vertex_ || major_ >= 3) return fail(in, "oFog needs a vertex program below 3.0");
      usesFog_ = true;
      out = "hd_oFog";
      return true;
    case AsmRegister::PointSize:
      if (!vertex_ || major_ >= 3) return fail(in, "oPts needs a vertex program below 3.0");
      writesPointSize_ = true;
      out = "hd_oPts";
      return true;
    case AsmRegister::ColorOut:
      if (!vertex_ || major_ >= 3 || op.index >= 2) return fail(in, "bad colour output oD" + n);
      colorOutputs_.insert(op.index);
      out = "hd_oD" + n;
      return true;
    case AsmRegister::TexCoordOut:
      if (!vertex_ || major_ >= 3 || op.index >= kTexCoordRegisters) {
        return fail(in, "bad texture coordinate output oT" + n);
      }
      texCoordOutputs_.insert(op.index);
      out = "hd_oT" + n;
      return true;
    case AsmRegister::Output:
      if (!vertex_ || major_ < 3) return fail(in, "output o" + n + " needs vs_3_0");
      if (outputs_.count(op.index) == 0) return fail(in, "o" + n + " is written without a dcl");
      usedOutputs_.insert(op.index);
      out = "hd_o" + n;
      return true;
    case AsmRegister::PixelColor:
      if (vertex_ || major_ < 2 || op.index >= 4) return fail(in, "bad colour output oC" + n);
      pixelColors_.insert(op.index);
      out = "hd_oC" + n;
      return true;
    case AsmRegister::PixelDepth:
      if (vertex_ || major_ < 2) return fail(in, "oDepth needs a pixel program of 2.0 or later");
      writesDepth_ = true;
      out = "hd_oDepth";
      return true;
    case AsmRegister::Texture:
      if (vertex_ || major_ != 1 || op.index >= kTexCoordRegisters) {
        return fail(in, "texture registers are written only in ps.1.x");
      }
      texCoordInputs_.insert(op.index);
      out = "hd_t" + n;
      return true;
    default:
      return fail(in, "this register cannot be written");
  }
}

bool Translator::write(const AsmInstruction& in, const std::string& value, const bool* limit) {
  std::string target;
  if (!destination(in, target)) return false;
  bool mask[4];
  for (int i = 0; i < 4; ++i) mask[i] = in.operands[0].mask[i] && (limit == nullptr || limit[i]);
  if (maskSuffix(mask).empty()) return fail(in, "the write mask selects nothing this instruction writes");
  std::string v = value;
  if (in.shift > 0) v = "(" + v + " * " + floatLiteral(static_cast<float>(1 << in.shift)) + ")";
  if (in.shift < 0) v = "(" + v + " * " + floatLiteral(1.0f / static_cast<float>(1 << -in.shift)) + ")";
  if (in.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
  if (fullMask(mask)) {
    body_.push_back(target + " = " + v + ";");
  } else {
    const std::string m = maskSuffix(mask);
    body_.push_back(target + "." + m + " = (" + v + ")." + m + ";");
  }
  return true;
}

bool Translator::samplerOf(const AsmInstruction& in, int unit, SamplerType& type) {
  if (unit < 0 || unit >= kSamplerUnits) return fail(in, "sampler register out of range");
  auto it = samplers_.find(unit);
  if (it != samplers_.end()) {
    type = it->second;
  } else if (major_ == 1) {
    // Shader model 1 declares no samplers; its textures are 2D.
    samplers_[unit] = type = SamplerType::Tex2D;
  } else {
    return fail(in, "s" + std::to_string(unit) + " is used without a dcl");
  }
  usedSamplers_.insert(unit);
  return true;
}

std::string Translator::sample(SamplerType type, int unit, const std::string& coord,
                               const std::string& op) {
  const std::string s = "hd_s" + std::to_string(unit);
  const std::string c = "(" + coord + ")";
  const std::string xyz = type == SamplerType::Tex2D ? c + ".xy" : c + ".xyz";
  if (op == "texldp") {
    if (type == SamplerType::Tex2D) return "textureProj(" + s + ", " + c + ".xyw)";
    if (type == SamplerType::Volume) return "textureProj(" + s + ", " + c + ")";
    return "texture(" + s + ", " + c + ".xyz / " + c + ".w)";
  }
  if (op == "texldb") return "texture(" + s + ", " + xyz + ", " + c + ".w)";
  if (op == "texldl") return "textureLod(" + s + ", " + xyz + ", " + c + ".w)";
  return "texture(" + s + ", " + xyz + ")";
}

bool Translator::translateTexture(const AsmInstruction& in) {
  const std::string& op = in.opcode;
  if (vertex_) return fail(in, "'" + op + "' needs a pixel program");
  SamplerType type;
  if (op == "tex") {
    // ps.1.1-1.3: tN = sample of unit N at texture coordinates N.
    if (major_ != 1 || program_.version.minor > 3) return fail(in, "'tex' needs ps.1.1 to ps.1.3");
    if (!expectOperands(in, 1)) return false;
    const AsmOperand& t = in.operands[0];
    if (t.file != AsmRegister::Texture) return fail(in, "'tex' writes a texture register");
    if (!samplerOf(in, t.index, type)) return false;
    std::string coord;
    if (!registerValue(in, t, 0, coord)) return false;
    return write(in, sample(type, t.index, coord, "texld"));
  }
  if (op == "texcoord") {
    if (major_ != 1 || program_.version.minor > 3) return fail(in, "'texcoord' needs ps.1.1 to ps.1.3");
    if (!expectOperands(in, 1)) return false;
    std::string coord;
    if (!registerValue(in, in.operands[0], 0, coord)) return false;
    return write(in, "vec4(clamp((" + coord + ").xyz, 0.0, 1.0), 1.0)");
  }
  if (op == "texcrd") {
    if (major_ != 1 || program_.version.minor != 4) return fail(in, "'texcrd' needs ps.1.4");
    if (!expectOperands(in, 2)) return false;
    std::string coord;
    if (!source(in, 1, coord)) return false;
    return write(in, "vec4((" + coord + ").xyz, 1.0)");
  }
  if (major_ == 1) {
    // ps.1.4: texld rN, tM samples unit N.
    if (op != "texld" || program_.version.minor != 4) return fail(in, "'" + op + "' is not a ps.1." + std::to_string(program_.version.minor) + " instruction");
    if (!expectOperands(in, 2)) return false;
    if (in.operands[0].file != AsmRegister::Temp) return fail(in, "'texld' writes a temporary register");
    if (!samplerOf(in, in.operands[0].index, type)) return false;
    std::string coord;
    if (!source(in, 1, coord)) return false;
    return write(in, sample(type, in.operands[0].index, coord, op));
  }
  if (op == "texldl" && major_ < 3) return fail(in, "'texldl' needs ps_3_0");
  if (!expectOperands(in, 3)) return false;
  const AsmOperand& s = in.operands[2];
  if (s.file != AsmRegister::Sampler) return fail(in, "the third operand of '" + op + "' is a sampler");
  if (!samplerOf(in, s.index, type)) return false;
  std::string coord;
  if (!source(in, 1, coord)) return false;
  return write(in, sample(type, s.index, coord, op));
}

bool Translator::translateMatrix(const AsmInstruction& in, int rows, int width) {
  if (!expectOperands(in, 3)) return false;
  const AsmOperand& m = in.operands[2];
  if (m.negate || m.modifier != AsmSourceModifier::None) {
    return fail(in, "the matrix operand takes no modifiers");
  }
  std::string v;
  if (!source(in, 1, v)) return false;
  if (width == 3) v = "(" + v + ").xyz";
  std::string parts[4];
  for (int r = 0; r < rows; ++r) {
    std::string row;
    if (!registerValue(in, m, r, row)) return false;
    if (width == 3) row += ".xyz";
    parts[r] = "dot(" + v + ", " + row + ")";
  }
  std::string value = "vec4(";
  for (int r = 0; r < 4; ++r) value += (r < rows ? parts[r] : "0.0") + (r < 3 ? ", " : ")");
  const bool limit[4] = {rows > 0, rows > 1, rows > 2, rows > 3};
  return write(in, value, limit);
}

bool Translator::translate(const AsmInstruction& in) {
  const std::string& op = in.opcode;
  std::string a, b, c;
  auto sources = [&](std::size_t count) {
    if (!expectOperands(in, count + 1)) return false;
    if (count > 0 && !source(in, 1, a)) return false;
    if (count > 1 && !source(in, 2, b)) return false;
    if (count > 2 && !source(in, 3, c)) return false;
    return true;
  };
  auto scalar = [&](std::size_t count) {
    if (!expectOperands(in, count + 1)) return false;
    if (!scalarSource(in, 1, a)) return false;
    if (count > 1 && !scalarSource(in, 2, b)) return false;
    return true;
  };
  static const bool xyz[4] = {true, true, true, false};
  static const bool xy[4] = {true, true, false, false};

  if (op == "nop") return true;
  if (op == "mov" && !in.operands.empty() && in.operands[0].file == AsmRegister::Address) {
    if (!vertex_) return fail(in, "only vertex programs have the address register a0");
    if (!sources(1)) return false;
    usesAddress_ = true;  // vs.1.1 mov to a0 rounds down
    const std::string m = maskSuffix(in.operands[0].mask);
    body_.push_back("a0." + m + " = ivec4(floor(" + a + "))." + m + ";");
    return true;
  }
  if (op == "mova") {
    if (!vertex_ || major_ < 2) return fail(in, "'mova' needs vs.2.0 or later");
    if (!sources(1)) return false;
    if (in.operands[0].file != AsmRegister::Address) return fail(in, "'mova' writes a0");
    usesAddress_ = true;
    const std::string m = maskSuffix(in.operands[0].mask);
    body_.push_back("a0." + m + " = ivec4(round(" + a + "))." + m + ";");
    return true;
  }
  if (op == "mov") return sources(1) && write(in, a);
  if (op == "add") return sources(2) && write(in, "(" + a + " + " + b + ")");
  if (op == "sub") return sources(2) && write(in, "(" + a + " - " + b + ")");
  if (op == "mul") return sources(2) && write(in, "(" + a + " * " + b + ")");
  if (op == "mad") return sources(3) && write(in, "(" + a + " * " + b + " + " + c + ")");
  if (op == "dp3") return sources(2) && write(in, "vec4(dot((" + a + ").xyz, (" + b + ").xyz))");
  if (op == "dp4") return sources(2) && write(in, "vec4(dot(" + a + ", " + b + "))");
  if (op == "dp2add") {
    if (!sources(3)) return false;
    return write(in, "vec4(dot((" + a + ").xy, (" + b + ").xy) + (" + c + ").w)");
  }
  if (op == "min") return sources(2) && write(in, "min(" + a + ", " + b + ")");
  if (op == "max") return sources(2) && write(in, "max(" + a + ", " + b + ")");
  if (op == "slt") return sources(2) && write(in, "vec4(lessThan(" + a + ", " + b + "))");
  if (op == "sge") return sources(2) && write(in, "vec4(greaterThanEqual(" + a + ", " + b + "))");
  if (op == "lrp") return sources(3) && write(in, "mix(" + c + ", " + b + ", " + a + ")");
  if (op == "frc") return sources(1) && write(in, "fract(" + a + ")");
  if (op == "abs") return sources(1) && write(in, "abs(" + a + ")");
  if (op == "cmp") {
    return sources(3) && write(in, "mix(" + c + ", " + b + ", greaterThanEqual(" + a + ", vec4(0.0)))");
  }
  if (op == "cnd") {
    return sources(3) && write(in, "mix(" + c + ", " + b + ", greaterThan(" + a + ", vec4(0.5)))");
  }
  if (op == "nrm") {
    if (!sources(1)) return false;
    return write(in, "(" + a + " * inversesqrt(dot((" + a + ").xyz, (" + a + ").xyz)))");
  }
  if (op == "crs") {
    if (!sources(2)) return false;
    return write(in, "vec4(cross((" + a + ").xyz, (" + b + ").xyz), 0.0)", xyz);
  }
  if (op == "rcp") return scalar(1) && write(in, "vec4(1.0 / " + a + ")");
  if (op == "rsq") return scalar(1) && write(in, "vec4(inversesqrt(abs(" + a + ")))");
  if (op == "pow") return scalar(2) && write(in, "vec4(pow(abs(" + a + "), " + b + "))");
  if (op == "exp" || op == "expp") {
    if (!scalar(1)) return false;
    if (op == "expp") {
      needsLegacyExp_ = true;
      return write(in, "hd_expLegacy(" + a + ")");
    }
    return write(in, "vec4(exp2(" + a + "))");
  }
  if (op == "log" || op == "logp") {
    if (!scalar(1)) return false;
    if (op == "logp") {
      needsLegacyLog_ = true;
      return write(in, "hd_logLegacy(" + a + ")");
    }
    needsLog_ = true;
    return write(in, "vec4(hd_log(" + a + "))");
  }
  if (op == "sincos") {
    if (in.operands.size() != 2 && in.operands.size() != 4) return expectOperands(in, 2);
    if (!scalarSource(in, 1, a)) return false;
    return write(in, "vec4(cos(" + a + "), sin(" + a + "), 0.0, 0.0)", xy);
  }
  if (op == "sgn") {
    if (in.operands.size() != 2 && in.operands.size() != 4) return expectOperands(in, 2);
    return source(in, 1, a) && write(in, "sign(" + a + ")");
  }
  if (op == "lit") {
    if (!sources(1)) return false;
    needsLit_ = true;
    return write(in, "hd_lit(" + a + ")");
  }
  if (op == "dst") {
    if (!sources(2)) return false;
    return write(in, "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)");
  }
  if (op == "m4x4") return translateMatrix(in, 4, 4);
  if (op == "m4x3") return translateMatrix(in, 3, 4);
  if (op == "m3x4") return translateMatrix(in, 4, 3);
  if (op == "m3x3") return translateMatrix(in, 3, 3);
  if (op == "m3x2") return translateMatrix(in, 2, 3);
  if (op == "texkill") {
    if (vertex_) return fail(in, "'texkill' needs a pixel program");
    if (!expectOperands(in, 1)) return false;
    std::string value;
    if (!registerValue(in, in.operands[0], 0, value)) return false;
    body_.push_back(major_ < 2 ? "if (any(lessThan((" + value + ").xyz, vec3(0.0)))) discard;"
                               : "if (any(lessThan(" + value + ", vec4(0.0)))) discard;");
    return true;
  }
  if (op == "tex" || op == "texld" || op == "texldp" || op == "texldb" || op == "texldl" ||
      op == "texcoord" || op == "texcrd") {
    return translateTexture(in);
  }
  return fail(in, "unsupported instruction '" + op + "'");
}

bool Translator::run(std::string& glsl) {
  bool ok = true;
  for (const AsmInstruction& in : program_.instructions) {
    if (in.opcode == "def" || in.opcode == "dcl") ok = declare(in) && ok;
  }
  if (!ok) return false;
  for (const AsmInstruction& in : program_.instructions) {
    if (in.opcode != "def" && in.opcode != "dcl") ok = translate(in) && ok;
  }
  if (!ok) return false;
  if (vertex_) {
    bool position = writesPosition_;
    for (int o : usedOutputs_) position = position || outputs_[o].kind == OutputBinding::Position;
    if (!position) {
      errors_ += "error: the vertex program writes no position\n";
      return false;
    }
  }

  std::string s = "#version 450\n";
  const int registers = vertex_ ? shader_blob::kVertexConstantRegisters
                                : shader_blob::kPixelConstantRegisters;
  s += "layout(std140, binding = " +
       std::to_string(vertex_ ? shader_blob::kVertexConstantBinding
                              : shader_blob::kPixelConstantBinding) +
       ") uniform " + (vertex_ ? "hd_VertexRegisters" : "hd_PixelRegisters") +
       "\n{\n    vec4 hd_c[" + std::to_string(registers) + "];\n};\n";
  std::vector<std::string> prologue;
  std::vector<std::string> epilogue;
  using shader_blob::varyingName;
  auto declareVarying = [&](const char* direction, int location) {
    s += shader_blob::varyingDeclaration(direction, location) + "\n";
  };

  if (vertex_) {
    s += shader_blob::deviceStateBlock() + "\n";
    s += std::string(shader_blob::kPerVertexBlock) + "\n";
    for (const auto& [reg, location] : vertexInputs_) {
      s += shader_blob::attributeDeclaration(location, "hd_v" + std::to_string(reg)) + "\n";
    }
    const std::string initial = "vec4(0.0, 0.0, 0.0, 1.0)";
    if (major_ < 3) {
      prologue.push_back("vec4 hd_oPos = " + initial + ";");
      epilogue.push_back("gl_Position = hd_oPos;");
      if (usesFog_) prologue.push_back("vec4 hd_oFog = " + initial + ";");
      if (writesPointSize_) {
        prologue.push_back("vec4 hd_oPts = " + initial + ";");
        epilogue.push_back("gl_PointSize = hd_oPts.x;");
      }
      for (int t : texCoordOutputs_) {
        declareVarying("out", shader_blob::kVaryingTexCoord0 + t);
        prologue.push_back("vec4 hd_oT" + std::to_string(t) + " = " + initial + ";");
        epilogue.push_back(varyingName(shader_blob::kVaryingTexCoord0 + t) + " = hd_oT" +
                           std::to_string(t) + ";");
      }
      for (int d : colorOutputs_) {
        declareVarying("out", shader_blob::kVaryingColor0 + d);
        prologue.push_back("vec4 hd_oD" + std::to_string(d) + " = " + initial + ";");
        epilogue.push_back(varyingName(shader_blob::kVaryingColor0 + d) + " = " +
                           clampedColorOutput("hd_oD" + std::to_string(d)) + ";");
      }
    } else {
      for (int o : usedOutputs_) {
        const OutputBinding& binding = outputs_[o];
        const std::string name = "hd_o" + std::to_string(o);
        prologue.push_back("vec4 " + name + " = " + initial + ";");
        switch (binding.kind) {
          case OutputBinding::Position: epilogue.push_back("gl_Position = " + name + ";"); break;
          case OutputBinding::PointSize: epilogue.push_back("gl_PointSize = " + name + ".x;"); break;
          case OutputBinding::Fog: break;  // no pixel program reads fog here
          case OutputBinding::Varying:
            declareVarying("out", binding.location);
            epilogue.push_back(varyingName(binding.location) + " = " + name + ";");
            break;
        }
      }
    }
  } else {
    for (const auto& [unit, type] : samplers_) {
      if (usedSamplers_.count(unit) == 0 && major_ == 1) continue;
      const char* glslType = type == SamplerType::Tex2D ? "sampler2D"
                             : type == SamplerType::Cube ? "samplerCube" : "sampler3D";
      s += shader_blob::samplerDeclaration(unit, glslType, "hd_s" + std::to_string(unit)) + "\n";
    }
    for (int t : texCoordInputs_) {
      declareVarying("in", shader_blob::kVaryingTexCoord0 + t);
      prologue.push_back("vec4 hd_t" + std::to_string(t) + " = " +
                         varyingName(shader_blob::kVaryingTexCoord0 + t) + ";");
    }
    for (int v : colorInputs_) {
      declareVarying("in", shader_blob::kVaryingColor0 + v);
      prologue.push_back("vec4 hd_v" + std::to_string(v) + " = " +
                         varyingName(shader_blob::kVaryingColor0 + v) + ";");
    }
    for (const auto& [reg, location] : pixelInputs_) {
      declareVarying("in", location);
      prologue.push_back("vec4 hd_v" + std::to_string(reg) + " = " + varyingName(location) + ";");
    }
    if (usesPos_) prologue.push_back("vec4 hd_vPos = vec4(gl_FragCoord.xy - 0.5, 0.0, 0.0);");
    if (usesFace_) prologue.push_back("vec4 hd_vFace = vec4(gl_FrontFacing ? 1.0 : -1.0);");
    if (major_ < 2) {
      // Shader model 1 leaves its colour in r0.
      temps_.insert(0);
      s += shader_blob::colorOutputDeclaration(0, "hd_color0") + "\n";
      epilogue.push_back("hd_color0 = r0;");
    } else {
      for (int c : pixelColors_) {
        const std::string n = std::to_string(c);
        s += shader_blob::colorOutputDeclaration(c, "hd_color" + n) + "\n";
        prologue.push_back("vec4 hd_oC" + n + " = vec4(0.0);");
        epilogue.push_back("hd_color" + n + " = hd_oC" + n + ";");
      }
      if (writesDepth_) {
        prologue.push_back("vec4 hd_oDepth = vec4(gl_FragCoord.z);");
        epilogue.push_back("gl_FragDepth = hd_oDepth.x;");
      }
    }
  }
  for (const auto& [reg, value] : defs_) {
    s += "const vec4 hd_def" + std::to_string(reg) + " = " + value + ";\n";
  }
  if (needsLegacyExp_) {
    s += "vec4 hd_expLegacy(float x)\n{\n"
         "    return vec4(exp2(floor(x)), fract(x), exp2(x), 1.0);\n}\n";
  }
  if (needsLegacyLog_) {
    s += "vec4 hd_logLegacy(float x)\n{\n"
         "    float a = abs(x);\n"
         "    if (a == 0.0) return vec4(-3.40282347e38, 1.0, -3.40282347e38, 1.0);\n"
         "    float e = floor(log2(a));\n"
         "    return vec4(e, a / exp2(e), log2(a), 1.0);\n}\n";
  }
  if (needsLog_) {
    s += "float hd_log(float x)\n{\n"
         "    return x == 0.0 ? -3.40282347e38 : log2(abs(x));\n}\n";
  }
  if (needsLit_) {
    s += "vec4 hd_lit(vec4 s)\n{\n"
         "    float power = clamp(s.w, -128.0, 128.0);\n"
         "    return vec4(1.0, max(s.x, 0.0), s.x > 0.0 ? pow(max(s.y, 0.0), power) : 0.0, 1.0);\n}\n";
  }

  s += "void main()\n{\n";
  for (int r : temps_) s += "    vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
  if (usesAddress_) s += "    ivec4 a0 = ivec4(0);\n";
  for (const std::string& line : prologue) s += "    " + line + "\n";
  for (const std::string& line : body_) s += "    " + line + "\n";
  for (const std::string& line : epilogue) s += "    " + line + "\n";
  if (vertex_) s += std::string("    ") + shader_blob::kPixelCentreLine + "\n";
  s += "}\n";
  glsl = std::move(s);
  return true;
}

}  // namespace

bool translateAssembly(const AsmProgram& program, std::string& glsl, std::string& errors) {
  Translator translator(program, errors);
  return translator.run(glsl);
}

}  // namespace d3dx9
