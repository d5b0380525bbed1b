// Direct3D 9 shader assembly (vs_1_1 to vs_3_0, ps_1_1 to ps_3_0, as read
// by asm_parser) to GLSL 4.50 on the device contract of shader_blob.h.
//
// Declarations (dcl, def) are read first. Every other instruction is
// translated in order into statements of main: the arithmetic ones from the
// kArithmetic table (sources, scalar or vector, a GLSL template), the
// matrix, address-register and texture ones by their own functions. The
// program is then written section by section: the register block, the
// stage's interface (inputs, outputs, samplers), the def constants, the
// helper functions the instructions used, and main, which copies inputs
// in, runs the statements, copies outputs out and, in a vertex program,
// ends with the pixel-centre line.
#include "platform/d3dx9/asm_translator.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/semantics.h"

namespace d3dx9 {
namespace {

// This bounds rN in both stages: registerValue and destination reject r32 and above, and
// mainFunction declares just the temporaries that were touched.
constexpr int kTempRegisters = 32;
constexpr int kSamplerUnits = 16;
constexpr int kInputRegisters = 16;
// Bounds both the tN inputs of pixel programs and the oTN outputs of vertex programs, since the
// two meet at the same varyings, kVaryingTexCoord0 + N.
constexpr int kTexCoordRegisters = 8;
constexpr int kOutputRegisters = 12;
// Indexed by the component numbers 0 to 3 that operands carry in their swizzle, mask and
// relativeComponent.
constexpr const char* kComponents = "xyzw";

enum class SamplerType { Tex2D, Cube, Volume };

// A float literal GLSL reads back as the same float.
std::string floatLiteral(float value) {
  // Nine significant digits are enough to tell any two floats apart, so 0.1f is written as
  // 0.100000001 and parses back to the same bits.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string s = text;
  // A whole number prints without a point, as 1 for 1.0f, and GLSL would read that as an int. Text
  // with an exponent, such as 1e+10, is already a float literal and stays as it is.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Gives the letters of the set components in x, y, z, w order: {true, false, true, false} becomes
// "xz". An empty mask gives an empty string, which write uses to detect that nothing would be
// stored.
std::string maskSuffix(const bool mask[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    if (mask[i]) s += kComponents[i];
  }
  return s;
}

bool fullMask(const bool mask[4]) { return mask[0] && mask[1] && mask[2] && mask[3]; }

// One arithmetic instruction: how many sources it reads and how (the whole
// register, or the selected component for the scalar ones), the GLSL it
// computes with the sources as $0, $1 and $2, the components it can write
// at most, the helper function it calls, and whether it may name two
// scratch registers after its sources (sincos and sgn in vs_2_0).
enum Helper : unsigned { kNoHelper = 0, kExpLegacy = 1, kLogLegacy = 2, kLog = 4, kLit = 8 };

// The limits of crs and sincos. write intersects them with the destination mask, so the filler
// components in those templates never reach a register.
constexpr bool kXyz[4] = {true, true, true, false};
constexpr bool kXy[4] = {true, true, false, false};

// The template must yield a vec4 whatever the sources are, because write may append a mask suffix
// such as ".xw" to it. That is why the scalar rows wrap their result in vec4(...).
struct Arithmetic {
  AsmOp op;
  int sources;
  // When set, $n is a float taken by scalarSource; otherwise it is the vec4 from source. The
  // template has to match, as in "vec4(1.0 / $0)" against "($0 + $1)".
  bool scalar;
  const char* glsl;
  // Null means the destination mask alone decides what is written.
  const bool* limit = nullptr;
  unsigned helper = kNoHelper;
  // Allows two extra operands after the sources. They are accepted by count and not read, since
  // GLSL needs no scratch space for sin, cos or sign.
  bool scratch = false;
};

// Mind the argument order where GLSL differs from the assembly. mix(a, b, t) is a * (1 - t) + b *
// t, so lrp with sources 0.25, 8 and 4 becomes mix(4, 8, 0.25) = 5. With a bool vector mix picks b
// where the condition holds, so cmp yields $1 for each component of $0 that is at least zero and
// $2 elsewhere.
const Arithmetic kArithmetic[] = {
    {AsmOp::Mov, 1, false, "$0"},
    {AsmOp::Add, 2, false, "($0 + $1)"},
    {AsmOp::Sub, 2, false, "($0 - $1)"},
    {AsmOp::Mul, 2, false, "($0 * $1)"},
    {AsmOp::Mad, 3, false, "($0 * $1 + $2)"},
    {AsmOp::Dp3, 2, false, "vec4(dot(($0).xyz, ($1).xyz))"},
    {AsmOp::Dp4, 2, false, "vec4(dot($0, $1))"},
    {AsmOp::Dp2add, 3, false, "vec4(dot(($0).xy, ($1).xy) + ($2).w)"},
    {AsmOp::Min, 2, false, "min($0, $1)"},
    {AsmOp::Max, 2, false, "max($0, $1)"},
    {AsmOp::Slt, 2, false, "vec4(lessThan($0, $1))"},
    {AsmOp::Sge, 2, false, "vec4(greaterThanEqual($0, $1))"},
    {AsmOp::Lrp, 3, false, "mix($2, $1, $0)"},
    {AsmOp::Frc, 1, false, "fract($0)"},
    {AsmOp::Abs, 1, false, "abs($0)"},
    {AsmOp::Cmp, 3, false, "mix($2, $1, greaterThanEqual($0, vec4(0.0)))"},
    {AsmOp::Cnd, 3, false, "mix($2, $1, greaterThan($0, vec4(0.5)))"},
    {AsmOp::Nrm, 1, false, "($0 * inversesqrt(dot(($0).xyz, ($0).xyz)))"},
    {AsmOp::Crs, 2, false, "vec4(cross(($0).xyz, ($1).xyz), 0.0)", kXyz},
    {AsmOp::Rcp, 1, true, "vec4(1.0 / $0)"},
    {AsmOp::Rsq, 1, true, "vec4(inversesqrt(abs($0)))"},
    {AsmOp::Pow, 2, true, "vec4(pow(abs($0), $1))"},
    {AsmOp::Exp, 1, true, "vec4(exp2($0))"},
    {AsmOp::Expp, 1, true, "hd_expLegacy($0)", nullptr, kExpLegacy},
    {AsmOp::Log, 1, true, "vec4(hd_log($0))", nullptr, kLog},
    {AsmOp::Logp, 1, true, "hd_logLegacy($0)", nullptr, kLogLegacy},
    {AsmOp::Sincos, 1, true, "vec4(cos($0), sin($0), 0.0, 0.0)", kXy, kNoHelper, true},
    {AsmOp::Sgn, 1, false, "sign($0)", nullptr, kNoHelper, true},
    {AsmOp::Lit, 1, false, "hd_lit($0)", nullptr, kLit},
    {AsmOp::Dst, 2, false, "vec4(1.0, ($0).y * ($1).y, ($0).z, ($1).w)"},
};

// Null is a normal answer: it tells translate that the instruction is not table driven and belongs
// to its switch.
const Arithmetic* arithmeticOf(AsmOp op) {
  for (const Arithmetic& a : kArithmetic)
    if (a.op == op) return &a;
  return nullptr;
}

// The template with $n replaced by the n-th source.
std::string expand(const char* glsl, const std::string (&sources)[3]) {
  std::string out;
  for (const char* c = glsl; *c != '\0'; ++c) {
    // Reading c[1] is within bounds even at the last character, where it is the terminating zero
    // and fails the digit test.
    if (c[0] == '$' && c[1] >= '0' && c[1] <= '2') {
      out += sources[c[1] - '0'];
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

// Where a vs_3_0 output register goes.
struct OutputBinding {
  // Position, PointSize and Fog are taken just for usage index 0; other usages become varyings if
  // varyingLocation knows them.
  enum Kind { Position, PointSize, Fog, Varying } kind = Varying;
  // Meaningful for Varying alone.
  int location = 0;
};

class AssemblyTranslator {
 public:
  AssemblyTranslator(const AsmProgram& program, std::string& errors)
      : program_(program),
        errors_(errors),
        vertex_(program.version.stage == shader_blob::kStageVertex),
        major_(program.version.major) {}

  bool run(std::string& glsl);

 private:
  // Returns false so that callers can write "return fail(...)". Messages are appended, which lets
  // one run report several bad instructions.
  bool fail(const AsmInstruction& in, const std::string& message) {
    errors_ += "line " + std::to_string(in.line) + ": error: " + message + "\n";
    return false;
  }

  // The declarations and the uses of the registers, section by section
  // of the program that run writes.
  struct Interface {
    std::string declarations;
    // The prologue declares and fills the local copies of inputs and outputs, so instructions work
    // on plain variables; the epilogue moves the output copies to the real GLSL outputs.
    std::vector<std::string> prologue, epilogue;  // main's first and last statements
  };

  bool declare(const AsmInstruction& in);
  bool translate(const AsmInstruction& in);
  bool translateArithmetic(const AsmInstruction& in, const Arithmetic& a);
  bool translateAddress(const AsmInstruction& in);
  bool translateTexkill(const AsmInstruction& in);
  bool translateTexture(const AsmInstruction& in);
  bool translateMatrix(const AsmInstruction& in, int rows, int width);

  std::string registerBlock() const;
  static void declareVarying(Interface& io, const char* direction, int location);
  void writeVertexInterface(Interface& io);
  void writePixelInterface(Interface& io);
  std::string constants() const;
  std::string helpers() const;
  std::string mainFunction(const Interface& io) const;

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
  std::string sample(SamplerType type, int unit, const std::string& coord, AsmOp op);

  // Held by reference, as is the error string, so both must outlive the translator.
  const AsmProgram& program_;
  std::string& errors_;
  bool vertex_;
  int major_;

  std::map<int, std::string> defs_;       // cN -> vec4 literal
  std::map<int, int> vertexInputs_;       // vN -> attribute location
  std::map<int, OutputBinding> outputs_;  // vs_3_0 oN
  std::map<int, int> pixelInputs_;        // ps_3_0 vN -> varying location
  std::map<int, SamplerType> samplers_;   // declared sN
  std::set<int> usedSamplers_;
  std::set<int> temps_;
  std::set<int> texCoordInputs_;  // pixel tN read from varyings
  std::set<int> colorInputs_;     // pixel vN (below 3.0)
  std::set<int> texCoordOutputs_, colorOutputs_, pixelColors_, usedOutputs_;
  bool usesAddress_ = false, writesPosition_ = false, writesPointSize_ = false;
  bool writesDepth_ = false, usesFog_ = false, usesPos_ = false, usesFace_ = false;
  unsigned helpers_ = kNoHelper;  // Helper bits
  std::vector<std::string> body_;
};

bool AssemblyTranslator::expectOperands(const AsmInstruction& in, std::size_t count) {
  if (in.operands.size() == count) return true;
  return fail(in, "'" + in.opcode + "' takes " + std::to_string(count) + " operands, found " +
                      std::to_string(in.operands.size()));
}

bool AssemblyTranslator::declare(const AsmInstruction& in) {
  if (in.op == AsmOp::Def) {
    const AsmOperand& r = in.operands[0];
    const int limit = vertex_ ? shader_blob::kVertexConstantRegisters : shader_blob::kPixelConstantRegisters;
    if (r.file != AsmRegister::Constant || r.relative || r.index >= limit) {
      return fail(in, "def needs a constant register c0..c" + std::to_string(limit - 1));
    }
    defs_[r.index] = "vec4(" + floatLiteral(in.values[0]) + ", " + floatLiteral(in.values[1]) + ", " +
                     floatLiteral(in.values[2]) + ", " + floatLiteral(in.values[3]) + ")";
    return true;
  }
  // dcl
  if (!expectOperands(in, 1)) return false;
  const AsmOperand& r = in.operands[0];
  if (r.file == AsmRegister::Sampler) {
    if (vertex_) return fail(in, "vertex texture samplers are not supported");
    if (r.index >= kSamplerUnits)
      return fail(in, "sampler register s" + std::to_string(r.index) + " out of range");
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

bool AssemblyTranslator::registerValue(const AsmInstruction& in, const AsmOperand& op, int offset,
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
      const int limit = vertex_ ? shader_blob::kVertexConstantRegisters : shader_blob::kPixelConstantRegisters;
      if (index >= limit) return fail(in, "constant register c" + n + " out of range");
      if (op.relative) {
        if (!vertex_) return fail(in, "relative addressing needs a vertex program");
        usesAddress_ = true;
        out = std::string("hd_c[clamp(a0.") + kComponents[op.relativeComponent] + " + " + n + ", 0, " +
              std::to_string(limit - 1) + ")]";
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

bool AssemblyTranslator::source(const AsmInstruction& in, std::size_t n, std::string& out) {
  const AsmOperand& op = in.operands[n];
  std::string value;
  if (!registerValue(in, op, 0, value)) return false;
  const bool identity = op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 && op.swizzle[3] == 3;
  if (!identity) {
    value += '.';
    for (int i = 0; i < 4; ++i) value += kComponents[op.swizzle[i]];
  }
  switch (op.modifier) {
    case AsmSourceModifier::Bias:
      value = "(" + value + " - 0.5)";
      break;
    case AsmSourceModifier::Bx2:
      value = "(2.0 * " + value + " - 1.0)";
      break;
    case AsmSourceModifier::X2:
      value = "(2.0 * " + value + ")";
      break;
    case AsmSourceModifier::Complement:
      value = "(1.0 - " + value + ")";
      break;
    case AsmSourceModifier::Abs:
      value = "abs(" + value + ")";
      break;
    case AsmSourceModifier::None:
      break;
  }
  out = op.negate ? "(-" + value + ")" : value;
  return true;
}

bool AssemblyTranslator::scalarSource(const AsmInstruction& in, std::size_t n, std::string& out) {
  std::string value;
  if (!source(in, n, value)) return false;
  // The fourth component of the swizzled vector is the one swizzle[3] selects. With swizzle 1, 1,
  // 1, 1 on r1 this gives "(r1.yyyy).w", which is r1.y. The parentheses let the suffix apply to a
  // whole expression such as "(-r1)".
  out = "(" + value + ").w";
  return true;
}

// The counterpart of registerValue for the written operand: it checks that stage and version allow
// the write, records the register so that it is declared, and returns the name without a mask.
// Constants and vN fall to the default and are refused. So is a0, which translateAddress writes
// without coming here.
bool AssemblyTranslator::destination(const AsmInstruction& in, std::string& out) {
  const AsmOperand& op = in.operands[0];
  if (op.negate || op.modifier != AsmSourceModifier::None || op.relative) {
    return fail(in, "a destination takes no modifiers");
  }
  const bool ordered = [&] {
    // A write mask keeps x, y, z, w order; a swizzle-like ".yx" is no mask.
    int last = -1;
    // The number of mask bits says how many leading swizzle entries to compare. For ".xz" these
    // are 0 and 2, which rise and pass; for ".yx" they are 1 and 0, and the second fails. Equal
    // neighbours fail too, because the test is "<=".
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
      // A temporary that is written but never read still needs its declaration in main.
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
      // The dcl decides where oN goes, so without one the value would have no destination in the
      // epilogue.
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
      // Writing tN goes to the same local copy that holds the interpolated coordinates, so later
      // instructions read the new value. Being in this set, the register gets its declaration even
      // if the program only writes it.
      texCoordInputs_.insert(op.index);
      out = "hd_t" + n;
      return true;
    default:
      return fail(in, "this register cannot be written");
  }
}

// The last step of nearly every instruction. value must be a vec4 expression. "mad r0.xy, r1, c2,
// r3" ends as "r0.xy = ((r1 * hd_c[2] + r3)).xy;" when c2 has no def. The right side is evaluated
// in full before the store, so the destination may also be a source.
bool AssemblyTranslator::write(const AsmInstruction& in, const std::string& value, const bool* limit) {
  std::string target;
  if (!destination(in, target)) return false;
  bool mask[4];
  // The components written are those the mask names and the instruction produces: crs with a full
  // mask stores xyz and leaves w untouched.
  for (int i = 0; i < 4; ++i) mask[i] = in.operands[0].mask[i] && (limit == nullptr || limit[i]);
  // Reached by sincos with the mask .zw, for example. An empty suffix would produce an assignment
  // that is not valid GLSL.
  if (maskSuffix(mask).empty()) return fail(in, "the write mask selects nothing this instruction writes");
  std::string v = value;
  // The shift comes before the saturation. With _x2_sat, 0.75 becomes 1.5 and then 1.0; clamping
  // first would leave 1.5 in the register.
  if (in.shift > 0) v = "(" + v + " * " + floatLiteral(static_cast<float>(1 << in.shift)) + ")";
  // The negative shift is a division written as a product: -2 gives 1 / (1 << 2) = 0.25.
  if (in.shift < 0) v = "(" + v + " * " + floatLiteral(1.0f / static_cast<float>(1 << -in.shift)) + ")";
  if (in.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
  // With a full mask the suffix is dropped on both sides, as in "r0 = r1;".
  if (fullMask(mask)) {
    body_.push_back(target + " = " + v + ";");
  } else {
    const std::string m = maskSuffix(mask);
    body_.push_back(target + "." + m + " = (" + v + ")." + m + ";");
  }
  return true;
}

// Finds the type the unit is sampled with, and marks the unit as used. type is set only when this
// returns true.
bool AssemblyTranslator::samplerOf(const AsmInstruction& in, int unit, SamplerType& type) {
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
  // Done after the lookup, so a unit that failed is not marked.
  usedSamplers_.insert(unit);
  return true;
}

// Builds the GLSL call for one lookup. coord is a vec4 expression and is put in parentheses
// because a component suffix follows. Operations other than texldp, texldb and texldl sample
// plainly.
std::string AssemblyTranslator::sample(SamplerType type, int unit, const std::string& coord, AsmOp op) {
  const std::string s = "hd_s" + std::to_string(unit);
  const std::string c = "(" + coord + ")";
  // The coordinate size must match the sampler type: two components for 2D, three for cube and
  // volume.
  const std::string xyz = type == SamplerType::Tex2D ? c + ".xy" : c + ".xyz";
  if (op == AsmOp::Texldp) {
    // For a sampler2D, textureProj divides by the last component it is given. Passing xyw makes
    // that w and drops z, so (2, 4, 9, 2) samples at (1, 2).
    if (type == SamplerType::Tex2D) return "textureProj(" + s + ", " + c + ".xyw)";
    if (type == SamplerType::Volume) return "textureProj(" + s + ", " + c + ")";
    // GLSL has no textureProj for cube maps, so the division by w is written out.
    return "texture(" + s + ", " + c + ".xyz / " + c + ".w)";
  }
  // Both texldb and texldl carry their extra argument in w: a bias added to the computed level
  // here, the level itself in the next line.
  if (op == AsmOp::Texldb) return "texture(" + s + ", " + xyz + ", " + c + ".w)";
  if (op == AsmOp::Texldl) return "textureLod(" + s + ", " + xyz + ", " + c + ".w)";
  return "texture(" + s + ", " + xyz + ")";
}

// The branches run from the oldest forms to the newest. tex, texcoord and texcrd test their
// version and return, shader model 1 then allows just the ps.1.4 texld, and what is left is the
// form with a sampler operand used from 2.0 on.
bool AssemblyTranslator::translateTexture(const AsmInstruction& in) {
  const AsmOp op = in.op;
  const std::string& name = in.opcode;
  if (vertex_) return fail(in, "'" + name + "' needs a pixel program");
  SamplerType type;
  if (op == AsmOp::Tex) {
    // ps.1.1-1.3: tN = sample of unit N at texture coordinates N.
    if (major_ != 1 || program_.version.minor > 3) return fail(in, "'tex' needs ps.1.1 to ps.1.3");
    if (!expectOperands(in, 1)) return false;
    const AsmOperand& t = in.operands[0];
    if (t.file != AsmRegister::Texture) return fail(in, "'tex' writes a texture register");
    if (!samplerOf(in, t.index, type)) return false;
    std::string coord;
    // Reads hd_tN as coordinates, and the write below replaces the same variable with the colour.
    // From then on tN means the sampled colour.
    if (!registerValue(in, t, 0, coord)) return false;
    return write(in, sample(type, t.index, coord, AsmOp::Texld));
  }
  if (op == AsmOp::Texcoord) {
    if (major_ != 1 || program_.version.minor > 3) return fail(in, "'texcoord' needs ps.1.1 to ps.1.3");
    if (!expectOperands(in, 1)) return false;
    std::string coord;
    if (!registerValue(in, in.operands[0], 0, coord)) return false;
    // texcoord turns the coordinates into a colour: xyz is clamped to 0..1 and w is set to 1, so
    // (1.5, -0.2, 0.5, 7) becomes (1, 0, 0.5, 1).
    return write(in, "vec4(clamp((" + coord + ").xyz, 0.0, 1.0), 1.0)");
  }
  if (op == AsmOp::Texcrd) {
    if (major_ != 1 || program_.version.minor != 4) return fail(in, "'texcrd' needs ps.1.4");
    if (!expectOperands(in, 2)) return false;
    std::string coord;
    if (!source(in, 1, coord)) return false;
    // Unlike texcoord this does not clamp, so values outside 0..1 survive.
    return write(in, "vec4((" + coord + ").xyz, 1.0)");
  }
  if (major_ == 1) {
    // ps.1.4: texld rN, tM samples unit N.
    if (op != AsmOp::Texld || program_.version.minor != 4)
      return fail(in, "'" + name + "' is not a ps.1." + std::to_string(program_.version.minor) + " instruction");
    if (!expectOperands(in, 2)) return false;
    if (in.operands[0].file != AsmRegister::Temp) return fail(in, "'texld' writes a temporary register");
    // The unit is the number of the destination, not of the coordinates: "texld r2, t0" samples
    // unit 2 at t0.
    if (!samplerOf(in, in.operands[0].index, type)) return false;
    std::string coord;
    if (!source(in, 1, coord)) return false;
    return write(in, sample(type, in.operands[0].index, coord, op));
  }
  if (op == AsmOp::Texldl && major_ < 3) return fail(in, "'texldl' needs ps_3_0");
  if (!expectOperands(in, 3)) return false;
  const AsmOperand& s = in.operands[2];
  if (s.file != AsmRegister::Sampler) return fail(in, "the third operand of '" + name + "' is a sampler");
  if (!samplerOf(in, s.index, type)) return false;
  std::string coord;
  if (!source(in, 1, coord)) return false;
  return write(in, sample(type, s.index, coord, op));
}

// rows is the number of consecutive registers used and so of results; width is how many components
// enter each dot product. "m4x3 r0, v0, c4" takes v0 against c4, c5 and c6 and writes r0.xyz.
bool AssemblyTranslator::translateMatrix(const AsmInstruction& in, int rows, int width) {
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
    // Each row is resolved on its own, so a row set by def is read from its literal while its
    // neighbours may come from the register block.
    if (!registerValue(in, m, r, row)) return false;
    if (width == 3) row += ".xyz";
    parts[r] = "dot(" + v + ", " + row + ")";
  }
  std::string value = "vec4(";
  // Rows the matrix lacks are filled with 0.0 to make up a vec4. For m3x2 that is two dot products
  // and two zeros.
  for (int r = 0; r < 4; ++r) value += (r < rows ? parts[r] : "0.0") + (r < 3 ? ", " : ")");
  // Keeps the fill-in zeros out of the destination: with two rows, only x and y can be written,
  // whatever the mask says.
  const bool limit[4] = {rows > 0, rows > 1, rows > 2, rows > 3};
  return write(in, value, limit);
}

// Sources start at operand 1, behind the destination, so $0 is operands[1].
bool AssemblyTranslator::translateArithmetic(const AsmInstruction& in, const Arithmetic& a) {
  const std::size_t operands = static_cast<std::size_t>(a.sources) + 1;
  // The count must be exact, or exact plus two for the rows with scratch registers: sincos takes 2
  // or 4 operands, not 3. expectOperands is called here just to word the error, and it returns
  // false because the count differs.
  if (in.operands.size() != operands && !(a.scratch && in.operands.size() == operands + 2))
    return expectOperands(in, operands);
  // Entries beyond a.sources stay empty; the table's templates do not refer to them.
  std::string values[3];
  for (int i = 0; i < a.sources; ++i) {
    const std::size_t n = static_cast<std::size_t>(i) + 1;
    if (!(a.scalar ? scalarSource(in, n, values[i]) : source(in, n, values[i]))) return false;
  }
  // Makes helpers emit the function this template calls.
  helpers_ |= a.helper;
  return write(in, expand(a.glsl, values), a.limit);
}

bool AssemblyTranslator::translateAddress(const AsmInstruction& in) {
  // vs.1.1's mov to a0 rounds down, vs.2.0's mova to the nearest.
  const bool mova = in.op == AsmOp::Mova;
  if (mova ? !vertex_ || major_ < 2 : !vertex_)
    return fail(in, mova ? "'mova' needs vs.2.0 or later" : "only vertex programs have the address register a0");
  if (!expectOperands(in, 2)) return false;
  std::string a;
  if (!source(in, 1, a)) return false;
  // The statement is built here rather than in write because a0 holds integers and destination
  // does not accept it.
  if (in.operands[0].file != AsmRegister::Address) return fail(in, "'mova' writes a0");
  usesAddress_ = true;
  const std::string m = maskSuffix(in.operands[0].mask);
  // The fraction has to go before the conversion, since ivec4 truncates towards zero: floor takes
  // -1.5 to -2, where truncation alone would give -1. "mova a0.x, r1" becomes "a0.x =
  // ivec4(round(r1)).x;".
  body_.push_back("a0." + m + " = ivec4(" + (mova ? "round(" : "floor(") + a + "))." + m + ";");
  return true;
}

bool AssemblyTranslator::translate(const AsmInstruction& in) {
  if (in.op == AsmOp::Mov && !in.operands.empty() && in.operands[0].file == AsmRegister::Address)
    return translateAddress(in);
  if (const Arithmetic* a = arithmeticOf(in.op)) return translateArithmetic(in, *a);
  switch (in.op) {
    case AsmOp::Dcl:
    case AsmOp::Def:  // read before the other instructions
    case AsmOp::Nop:
      return true;
    case AsmOp::Mova:
      return translateAddress(in);
    case AsmOp::M4x4:
      return translateMatrix(in, 4, 4);
    case AsmOp::M4x3:
      return translateMatrix(in, 3, 4);
    case AsmOp::M3x4:
      return translateMatrix(in, 4, 3);
    case AsmOp::M3x3:
      return translateMatrix(in, 3, 3);
    case AsmOp::M3x2:
      return translateMatrix(in, 2, 3);
    case AsmOp::Texkill:
      return translateTexkill(in);
    case AsmOp::Tex:
    case AsmOp::Texld:
    case AsmOp::Texldp:
    case AsmOp::Texldb:
    case AsmOp::Texldl:
    case AsmOp::Texcoord:
    case AsmOp::Texcrd:
      return translateTexture(in);
    default:
      return fail(in, "unsupported instruction '" + in.opcode + "'");
  }
}

// Uses the plain register, without swizzle or modifier. The pixel is dropped if a tested component
// is below zero; exactly zero keeps it. Below 2.0 just x, y and z are tested, from 2.0 on w as
// well.
bool AssemblyTranslator::translateTexkill(const AsmInstruction& in) {
  if (vertex_) return fail(in, "'texkill' needs a pixel program");
  if (!expectOperands(in, 1)) return false;
  std::string value;
  if (!registerValue(in, in.operands[0], 0, value)) return false;
  body_.push_back(major_ < 2 ? "if (any(lessThan((" + value + ").xyz, vec3(0.0)))) discard;"
                             : "if (any(lessThan(" + value + ", vec4(0.0)))) discard;");
  return true;
}
bool AssemblyTranslator::run(std::string& glsl) {
  auto declaration = [](const AsmInstruction& in) { return in.op == AsmOp::Def || in.op == AsmOp::Dcl; };
  bool ok = true;
  for (const AsmInstruction& in : program_.instructions) {
    // The call stands before "&& ok" so that it still runs after a failure. Swapped, the first
    // error would hide the others. The loop over the instructions below does the same.
    if (declaration(in)) ok = declare(in) && ok;
  }
  // Stops here because a missing declaration would make later instructions fail with misleading
  // messages.
  if (!ok) return false;
  for (const AsmInstruction& in : program_.instructions) {
    if (!declaration(in)) ok = translate(in) && ok;
  }
  if (!ok) return false;
  if (vertex_) {
    bool position = writesPosition_;
    // Below 3.0 the flag set by a write to oPos decides; in vs_3_0 the position is whichever oN
    // was declared as such, so the written outputs are searched. The lookup finds an entry for
    // each, because destination admits only declared ones.
    for (int o : usedOutputs_) position = position || outputs_[o].kind == OutputBinding::Position;
    if (!position) {
      errors_ += "error: the vertex program writes no position\n";
      return false;
    }
  }
  Interface io;
  if (vertex_) {
    writeVertexInterface(io);
  } else {
    // Has to run before mainFunction: for shader model 1 it still adds r0 to the temporaries.
    writePixelInterface(io);
  }
  // GLSL needs names declared before use, which fixes this order. glsl is assigned only here, so a
  // failed run leaves the caller's string alone.
  glsl = "#version 450\n" + registerBlock() + io.declarations + constants() + helpers() + mainFunction(io);
  return true;
}

// The whole register file is declared, used or not, so the layout is the same for all programs of
// a stage. Under std140 a vec4 array is packed at 16 bytes per element, which puts register N at
// byte 16 * N.
std::string AssemblyTranslator::registerBlock() const {
  const int registers = vertex_ ? shader_blob::kVertexConstantRegisters : shader_blob::kPixelConstantRegisters;
  return "layout(std140, binding = " +
         std::to_string(vertex_ ? shader_blob::kVertexConstantBinding : shader_blob::kPixelConstantBinding) +
         ") uniform " + (vertex_ ? "hd_VertexRegisters" : "hd_PixelRegisters") + "\n{\n    vec4 hd_c[" +
         std::to_string(registers) + "];\n};\n";
}

void AssemblyTranslator::declareVarying(Interface& io, const char* direction, int location) {
  io.declarations += shader_blob::varyingDeclaration(direction, location) + "\n";
}

void AssemblyTranslator::writeVertexInterface(Interface& io) {
  using shader_blob::varyingName;
  io.declarations += shader_blob::deviceStateBlock() + "\n";
  io.declarations += std::string(shader_blob::kPerVertexBlock) + "\n";
  for (const auto& [reg, location] : vertexInputs_) {
    io.declarations += shader_blob::attributeDeclaration(location, "hd_v" + std::to_string(reg)) + "\n";
  }
  const std::string initial = "vec4(0.0, 0.0, 0.0, 1.0)";
  if (major_ < 3) {
    io.prologue.push_back("vec4 hd_oPos = " + initial + ";");
    io.epilogue.push_back("gl_Position = hd_oPos;");
    if (usesFog_) io.prologue.push_back("vec4 hd_oFog = " + initial + ";");
    if (writesPointSize_) {
      io.prologue.push_back("vec4 hd_oPts = " + initial + ";");
      io.epilogue.push_back("gl_PointSize = hd_oPts.x;");
    }
    for (int t : texCoordOutputs_) {
      declareVarying(io, "out", shader_blob::kVaryingTexCoord0 + t);
      io.prologue.push_back("vec4 hd_oT" + std::to_string(t) + " = " + initial + ";");
      io.epilogue.push_back(varyingName(shader_blob::kVaryingTexCoord0 + t) + " = hd_oT" + std::to_string(t) +
                            ";");
    }
    for (int d : colorOutputs_) {
      declareVarying(io, "out", shader_blob::kVaryingColor0 + d);
      io.prologue.push_back("vec4 hd_oD" + std::to_string(d) + " = " + initial + ";");
      io.epilogue.push_back(varyingName(shader_blob::kVaryingColor0 + d) + " = " +
                            clampedColorOutput("hd_oD" + std::to_string(d)) + ";");
    }
    return;
  }
  for (int o : usedOutputs_) {
    const OutputBinding& binding = outputs_[o];
    const std::string name = "hd_o" + std::to_string(o);
    io.prologue.push_back("vec4 " + name + " = " + initial + ";");
    switch (binding.kind) {
      case OutputBinding::Position:
        io.epilogue.push_back("gl_Position = " + name + ";");
        break;
      case OutputBinding::PointSize:
        io.epilogue.push_back("gl_PointSize = " + name + ".x;");
        break;
      case OutputBinding::Fog:
        break;  // no pixel program reads fog here
      case OutputBinding::Varying:
        declareVarying(io, "out", binding.location);
        io.epilogue.push_back(varyingName(binding.location) + " = " + name + ";");
        break;
    }
  }
}

void AssemblyTranslator::writePixelInterface(Interface& io) {
  using shader_blob::varyingName;
  for (const auto& [unit, type] : samplers_) {
    if (usedSamplers_.count(unit) == 0 && major_ == 1) continue;
    const char* glslType = type == SamplerType::Tex2D  ? "sampler2D"
                           : type == SamplerType::Cube ? "samplerCube"
                                                       : "sampler3D";
    io.declarations += shader_blob::samplerDeclaration(unit, glslType, "hd_s" + std::to_string(unit)) + "\n";
  }
  for (int t : texCoordInputs_) {
    declareVarying(io, "in", shader_blob::kVaryingTexCoord0 + t);
    io.prologue.push_back("vec4 hd_t" + std::to_string(t) + " = " +
                          varyingName(shader_blob::kVaryingTexCoord0 + t) + ";");
  }
  for (int v : colorInputs_) {
    declareVarying(io, "in", shader_blob::kVaryingColor0 + v);
    io.prologue.push_back("vec4 hd_v" + std::to_string(v) + " = " +
                          varyingName(shader_blob::kVaryingColor0 + v) + ";");
  }
  for (const auto& [reg, location] : pixelInputs_) {
    declareVarying(io, "in", location);
    io.prologue.push_back("vec4 hd_v" + std::to_string(reg) + " = " + varyingName(location) + ";");
  }
  if (usesPos_) io.prologue.push_back("vec4 hd_vPos = vec4(gl_FragCoord.xy - 0.5, 0.0, 0.0);");
  if (usesFace_) io.prologue.push_back("vec4 hd_vFace = vec4(gl_FrontFacing ? 1.0 : -1.0);");
  if (major_ < 2) {
    // Shader model 1 leaves its colour in r0.
    temps_.insert(0);
    io.declarations += shader_blob::colorOutputDeclaration(0, "hd_color0") + "\n";
    io.epilogue.push_back("hd_color0 = r0;");
    return;
  }
  for (int c : pixelColors_) {
    const std::string n = std::to_string(c);
    io.declarations += shader_blob::colorOutputDeclaration(c, "hd_color" + n) + "\n";
    io.prologue.push_back("vec4 hd_oC" + n + " = vec4(0.0);");
    io.epilogue.push_back("hd_color" + n + " = hd_oC" + n + ";");
  }
  if (writesDepth_) {
    io.prologue.push_back("vec4 hd_oDepth = vec4(gl_FragCoord.z);");
    io.epilogue.push_back("gl_FragDepth = hd_oDepth.x;");
  }
}

std::string AssemblyTranslator::constants() const {
  std::string s;
  for (const auto& [reg, value] : defs_) s += "const vec4 hd_def" + std::to_string(reg) + " = " + value + ";\n";
  return s;
}

// Emits a function only if its bit was set during translation. For 2.5 hd_expLegacy returns about
// (4, 0.5, 5.657, 1): the power of the whole part, the fraction, the full power and 1.
std::string AssemblyTranslator::helpers() const {
  std::string s;
  if (helpers_ & kExpLegacy) {
    s += "vec4 hd_expLegacy(float x)\n{\n"
         "    return vec4(exp2(floor(x)), fract(x), exp2(x), 1.0);\n}\n";
  }
  if (helpers_ & kLogLegacy) {
    // Splits a value into exponent and mantissa: for 10, e is 3 and the result is about (3, 1.25,
    // 3.32, 1). Zero is handled first because log2(0) is undefined in GLSL; the lowest float
    // stands in for minus infinity.
    s += "vec4 hd_logLegacy(float x)\n{\n"
         "    float a = abs(x);\n"
         "    if (a == 0.0) return vec4(-3.40282347e38, 1.0, -3.40282347e38, 1.0);\n"
         "    float e = floor(log2(a));\n"
         "    return vec4(e, a / exp2(e), log2(a), 1.0);\n}\n";
  }
  if (helpers_ & kLog) {
    // The sign is ignored, as in the legacy variant, and zero gives the same lowest float.
    s += "float hd_log(float x)\n{\n"
         "    return x == 0.0 ? -3.40282347e38 : log2(abs(x));\n}\n";
  }
  if (helpers_ & kLit) {
    // The input carries the diffuse term in x, the specular term in y and the exponent in w. The
    // exponent is limited to -128..128, so 200 counts as 128, and the specular result is 0 where x
    // is not positive.
    s += "vec4 hd_lit(vec4 s)\n{\n"
         "    float power = clamp(s.w, -128.0, 128.0);\n"
         "    return vec4(1.0, max(s.x, 0.0), s.x > 0.0 ? pow(max(s.y, 0.0), power) : 0.0, 1.0);\n}\n";
  }
  return s;
}

std::string AssemblyTranslator::mainFunction(const Interface& io) const {
  std::string s = "void main()\n{\n";
  // Temporaries and a0 start at zero, so reading a component before it was written gives 0 instead
  // of an undefined value. They come first because the statements after them may name them.
  for (int r : temps_) s += "    vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
  if (usesAddress_) s += "    ivec4 a0 = ivec4(0);\n";
  for (const std::string& line : io.prologue) s += "    " + line + "\n";
  for (const std::string& line : body_) s += "    " + line + "\n";
  for (const std::string& line : io.epilogue) s += "    " + line + "\n";
  // Must follow the epilogue, which is where gl_Position gets its value.
  if (vertex_) s += std::string("    ") + shader_blob::kPixelCentreLine + "\n";
  s += "}\n";
  return s;
}

}  // namespace

// A new translator for each call keeps the register records of one program out of the next.
// Messages are added to whatever errors already holds.
bool translateAssembly(const AsmProgram& program, std::string& glsl, std::string& errors) {
  AssemblyTranslator translator(program, errors);
  return translator.run(glsl);
}

}  // namespace d3dx9
