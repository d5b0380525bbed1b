/*
 * Turns the text of a Direct3D shader assembly listing into a list of instructions. The text is
 * first stripped of comments and lowercased, then cut into lines; the first line with content must
 * be the version token, and each later one is parsed as one instruction by a LineParser made for
 * it. That parser takes the opcode word with its modifiers, then the operands between commas.
 * Messages gather in the caller's error string, and a bad instruction does not keep the following
 * lines from being checked. Apart from def, operand counts are not checked, nor are register
 * limits.
 */
#include "platform/d3dx9/asm_parser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace d3dx9 {
namespace {

// Comments become spaces; line breaks stay, so line numbers keep.
std::string withoutComments(const std::string& text, bool& unterminated) {
  // Lowercasing here lets the later comparisons use lowercase literals: oPos arrives as opos and
  // oT3 as ot3.
  std::string out;
  out.reserve(text.size());
  unterminated = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
      while (i < text.size() && text[i] != '\n') ++i;
      if (i < text.size()) out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      // Both characters of the opening are skipped, so that its star cannot also serve as the
      // start of the closing pair.
      i += 2;
      while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') out += '\n';
        ++i;
      }
      if (i + 1 >= text.size()) {
        unterminated = true;
        return out;
      }
      ++i;
      // The space keeps two words apart when nothing but the comment stood between them.
      out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::string trim(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Empty parts are kept, so n separators give n + 1 parts and even an empty string gives one.
// Callers rely on it: parts[0] is there to read, line numbers follow from positions, and a
// trailing comma shows up as a missing operand.
std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(separator, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// Takes one to four decimal digits, so the value ends at 9999 and cannot overflow. On failure out
// may hold a partial value: 12x leaves 12 in it.
bool parseIndex(const std::string& digits, int& out) {
  if (digits.empty() || digits.size() > 4) return false;
  out = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

int componentIndex(char c) {
  switch (c) {
    case 'x':
    case 'r':
      return 0;
    case 'y':
    case 'g':
      return 1;
    case 'z':
    case 'b':
      return 2;
    case 'w':
    case 'a':
      return 3;
    default:
      return -1;
  }
}

// Every instruction the translator knows; anything else is reported as
// unsupported before its operands are looked at.
bool opcodeNamed(const std::string& name, AsmOp& out) {
  static const struct {
    const char* name;
    AsmOp op;
  } known[] = {
      {"abs", AsmOp::Abs},         {"add", AsmOp::Add},           {"cmp", AsmOp::Cmp},
      {"cnd", AsmOp::Cnd},         {"crs", AsmOp::Crs},           {"dcl", AsmOp::Dcl},
      {"def", AsmOp::Def},         {"dp2add", AsmOp::Dp2add},     {"dp3", AsmOp::Dp3},
      {"dp4", AsmOp::Dp4},         {"dst", AsmOp::Dst},           {"exp", AsmOp::Exp},
      {"expp", AsmOp::Expp},       {"frc", AsmOp::Frc},           {"lit", AsmOp::Lit},
      {"log", AsmOp::Log},         {"logp", AsmOp::Logp},         {"lrp", AsmOp::Lrp},
      {"m3x2", AsmOp::M3x2},       {"m3x3", AsmOp::M3x3},         {"m3x4", AsmOp::M3x4},
      {"m4x3", AsmOp::M4x3},       {"m4x4", AsmOp::M4x4},         {"mad", AsmOp::Mad},
      {"max", AsmOp::Max},         {"min", AsmOp::Min},           {"mov", AsmOp::Mov},
      {"mova", AsmOp::Mova},       {"mul", AsmOp::Mul},           {"nop", AsmOp::Nop},
      {"nrm", AsmOp::Nrm},         {"pow", AsmOp::Pow},           {"rcp", AsmOp::Rcp},
      {"rsq", AsmOp::Rsq},         {"sge", AsmOp::Sge},           {"sgn", AsmOp::Sgn},
      {"sincos", AsmOp::Sincos},   {"slt", AsmOp::Slt},           {"sub", AsmOp::Sub},
      {"tex", AsmOp::Tex},         {"texcoord", AsmOp::Texcoord}, {"texcrd", AsmOp::Texcrd},
      {"texkill", AsmOp::Texkill}, {"texld", AsmOp::Texld},       {"texldb", AsmOp::Texldb},
      {"texldl", AsmOp::Texldl},   {"texldp", AsmOp::Texldp},
  };
  for (const auto& k : known) {
    if (name == k.name) {
      out = k.op;
      return true;
    }
  }
  return false;
}

// Parses one line's instruction and reports problems under that line's number. It keeps a
// reference to the error string, which must outlive it. Parsing gives up at the first message, so
// a line yields at most one.
class LineParser {
 public:
  LineParser(int line, std::string& errors) : line_(line), errors_(errors) {}

  bool fail(const std::string& message) {
    errors_ += "line " + std::to_string(line_) + ": error: " + message + "\n";
    return false;
  }

  bool parseInstruction(const std::string& statement, AsmInstruction& out);

 private:
  bool parseOpcode(const std::string& word, AsmInstruction& out);
  bool parseOperand(std::string text, AsmOperand& out);
  bool parseRegisterName(const std::string& name, AsmOperand& out);
  bool parseComponents(const std::string& letters, AsmOperand& out);
  bool parseNumber(const std::string& text, float& out);

  int line_;
  std::string& errors_;
};

// Takes the opcode word apart at its underscores: mul_x2_sat gives mul, shift 1 and saturate, and
// dcl_texcoord3 gives dcl, usage texcoord and index 3. Modifiers are read before the name is
// looked up, so a bad modifier is the one reported when the instruction is unsupported too.
bool LineParser::parseOpcode(const std::string& word, AsmInstruction& out) {
  std::vector<std::string> parts = split(word, '_');
  out.opcode = parts[0];
  std::size_t next = 1;
  if (out.opcode == "dcl" && parts.size() > 1) {
    std::string usage = parts[1];
    std::size_t digits = usage.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(usage[digits - 1]))) --digits;
    // Sampler types keep their digit ("2d"); usages carry an index.
    if (usage == "2d" || usage == "1d" || digits == 0) {
      out.dclUsage = usage;
    } else {
      // For texcoord3, digits is 8, the position of the 3. A usage without a number, such as
      // normal, has digits equal to its length, and dclIndex keeps its initial value.
      out.dclUsage = usage.substr(0, digits);
      if (digits < usage.size() && !parseIndex(usage.substr(digits), out.dclIndex)) {
        return fail("bad usage index in '" + word + "'");
      }
    }
    next = 2;
  }
  for (; next < parts.size(); ++next) {
    const std::string& m = parts[next];
    // shift is the power of two that scales the result: x8 is 3, and d4, a quarter, is -2. Of
    // several scale modifiers the last one holds.
    if (m == "sat") out.saturate = true;
    else if (m == "x2") out.shift = 1;
    else if (m == "x4") out.shift = 2;
    else if (m == "x8") out.shift = 3;
    else if (m == "d2") out.shift = -1;
    else if (m == "d4") out.shift = -2;
    else if (m == "d8") out.shift = -3;
    else if (m == "pp" || m == "centroid") continue;  // precision and sampling hints
    else return fail("unknown instruction modifier '_" + m + "' in '" + word + "'");
  }
  if (out.opcode.empty()) return fail("missing instruction name in '" + word + "'");
  if (!opcodeNamed(out.opcode, out.op)) return fail("unsupported instruction '" + out.opcode + "'");
  return true;
}

// Tries the whole names first, then a prefix followed by digits. The digits are required, so r
// alone is unknown, and odepth cannot be taken for od, as epth is no number.
bool LineParser::parseRegisterName(const std::string& name, AsmOperand& out) {
  struct Named {
    const char* text;
    AsmRegister file;
  };
  static const Named fixed[] = {{"opos", AsmRegister::Position},  {"ofog", AsmRegister::Fog},
                                {"opts", AsmRegister::PointSize}, {"odepth", AsmRegister::PixelDepth},
                                {"vpos", AsmRegister::PixelPos},  {"vface", AsmRegister::PixelFace}};
  for (const Named& n : fixed) {
    if (name == n.text) {
      out.file = n.file;
      out.index = 0;
      return true;
    }
  }
  struct Prefixed {
    const char* prefix;
    AsmRegister file;
  };
  // Longer prefixes first: "od" before "o".
  static const Prefixed prefixed[] = {{"od", AsmRegister::ColorOut},   {"ot", AsmRegister::TexCoordOut},
                                      {"oc", AsmRegister::PixelColor}, {"r", AsmRegister::Temp},
                                      {"c", AsmRegister::Constant},    {"v", AsmRegister::Input},
                                      {"t", AsmRegister::Texture},     {"s", AsmRegister::Sampler},
                                      {"a", AsmRegister::Address},     {"o", AsmRegister::Output}};
  for (const Prefixed& p : prefixed) {
    std::string prefix = p.prefix;
    if (name.compare(0, prefix.size(), prefix) == 0 && parseIndex(name.substr(prefix.size()), out.index)) {
      out.file = p.file;
      return true;
    }
  }
  return fail("unknown register '" + name + "'");
}

// Whether the operand is a destination or a source is not known here, so the letters fill both a
// swizzle and a write mask. For .xy the swizzle is 0, 1, 1, 1 and the mask is x and y.
bool LineParser::parseComponents(const std::string& letters, AsmOperand& out) {
  if (letters.empty() || letters.size() > 4) return fail("bad component selection '." + letters + "'");
  int picked[4] = {};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    picked[i] = componentIndex(letters[i]);
    if (picked[i] < 0) return fail("bad component selection '." + letters + "'");
  }
  for (int i = 0; i < 4; ++i) {
    out.swizzle[i] = picked[i < static_cast<int>(letters.size()) ? i : letters.size() - 1];
    out.mask[i] = false;
  }
  // The mask ignores order and repeats: .yx marks the same components as .xy.
  for (std::size_t i = 0; i < letters.size(); ++i) out.mask[picked[i]] = true;
  return true;
}

// Reads from left to right: sign, complement, register name, relative address, then suffixes. out
// must be a fresh operand, as what the text does not mention keeps its initial value.
bool LineParser::parseOperand(std::string text, AsmOperand& out) {
  text = trim(text);
  if (text.empty()) return fail("missing operand");
  if (text[0] == '-') {
    out.negate = true;
    text = trim(text.substr(1));
  }
  // Complement takes the one modifier slot, so 1-r0_bias is refused below as having two. The sign
  // has a field of its own and can go with any modifier.
  if (text.compare(0, 2, "1-") == 0) {
    out.modifier = AsmSourceModifier::Complement;
    text = trim(text.substr(2));
  }
  // Register name: letters and digits up to '[', '.', '_' or the end.
  std::size_t end = 0;
  while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
  std::string name = text.substr(0, end);
  std::string rest = text.substr(end);
  bool indexed = false;
  if (!rest.empty() && rest[0] == '[') {
    std::size_t close = rest.find(']');
    if (close == std::string::npos) return fail("missing ']' in '" + text + "'");
    std::string inside = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    // "c[a0.x + 5]", "c[5 + a0.x]", "c[a0.x]" or "c5[a0.x]".
    int offset = 0;
    bool sawAddress = false;
    // The terms may come in either order, and a0 alone means a0.x. They are separated by plus
    // signs alone, so a negative offset is refused.
    for (std::string term : split(inside, '+')) {
      term = trim(term);
      if (term.compare(0, 2, "a0") == 0) {
        if (sawAddress) return fail("two address registers in '" + text + "'");
        sawAddress = true;
        std::string comp = term.substr(2);
        if (comp.empty()) comp = ".x";
        if (comp.size() != 2 || comp[0] != '.' || componentIndex(comp[1]) < 0) {
          return fail("bad address register in '" + text + "'");
        }
        out.relativeComponent = componentIndex(comp[1]);
      } else if (!parseIndex(term, offset)) {
        return fail("bad relative address in '" + text + "'");
      }
    }
    if (!sawAddress) return fail("relative address without a0 in '" + text + "'");
    // c5[a0.x + 2] gives index 5 + 2 = 7, whereas a bare c has no number for parseRegisterName to
    // read and takes the offset as its index.
    if (name != "c") {
      if (!parseRegisterName(name, out)) return false;
      if (out.file != AsmRegister::Constant) return fail("only constants take a relative address");
      out.index += offset;
    } else {
      out.file = AsmRegister::Constant;
      out.index = offset;
    }
    out.relative = true;
    indexed = true;
  }
  if (!indexed && !parseRegisterName(name, out)) return false;

  // Modifier and component selection, in either order: "_bx2.xyz", ".xyz_bx2".
  while (!rest.empty()) {
    if (rest[0] == '.') {
      std::size_t stop = 1;
      while (stop < rest.size() && std::isalpha(static_cast<unsigned char>(rest[stop]))) ++stop;
      if (!parseComponents(rest.substr(1, stop - 1), out)) return false;
      rest = rest.substr(stop);
    } else if (rest[0] == '_') {
      std::size_t stop = 1;
      while (stop < rest.size() && std::isalnum(static_cast<unsigned char>(rest[stop]))) ++stop;
      std::string m = rest.substr(1, stop - 1);
      if (out.modifier != AsmSourceModifier::None) return fail("two source modifiers in '" + text + "'");
      if (m == "bias") out.modifier = AsmSourceModifier::Bias;
      else if (m == "bx2") out.modifier = AsmSourceModifier::Bx2;
      else if (m == "x2") out.modifier = AsmSourceModifier::X2;
      else if (m == "abs") out.modifier = AsmSourceModifier::Abs;
      else return fail("unsupported source modifier '_" + m + "' in '" + text + "'");
      rest = rest.substr(stop);
    } else {
      return fail("unexpected '" + rest + "' in operand '" + text + "'");
    }
  }
  return true;
}

bool LineParser::parseNumber(const std::string& text, float& out) {
  std::string t = trim(text);
  if (t.empty()) return fail("missing number");
  char* end = nullptr;
  // strtof stops at the first character it cannot use, so 1.0f is caught by the end test. It also
  // accepts inf and nan and turns 1e40 into infinity, which isfinite catches.
  out = std::strtof(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(out)) {
    return fail("bad number '" + t + "'");
  }
  return true;
}

// out must be new: operands are appended to it, and modifiers not in the text keep their initial
// values. On failure it may be half filled, and parseAssembly drops it.
bool LineParser::parseInstruction(const std::string& statement, AsmInstruction& out) {
  out.line = line_;
  std::size_t space = 0;
  while (space < statement.size() && !std::isspace(static_cast<unsigned char>(statement[space]))) {
    ++space;
  }
  if (!parseOpcode(statement.substr(0, space), out)) return false;
  std::string rest = trim(statement.substr(space));
  std::vector<std::string> operands = split(rest, ',');
  if (out.op == AsmOp::Def) {
    // For def c0, 0, 0.5, 1, 2 the split gives five parts: the register, and four numbers that go
    // into values instead of operands.
    if (rest.empty() || operands.size() != 5) return fail("def needs a register and four numbers");
    AsmOperand reg;
    if (!parseOperand(operands[0], reg)) return false;
    out.operands.push_back(reg);
    for (int i = 0; i < 4; ++i) {
      if (!parseNumber(operands[i + 1], out.values[i])) return false;
    }
    return true;
  }
  // split turns an empty rest into one empty operand, so without this return a plain nop would
  // fail with a missing operand.
  if (rest.empty()) return true;
  for (const std::string& text : operands) {
    AsmOperand operand;
    if (!parseOperand(text, operand)) return false;
    out.operands.push_back(operand);
  }
  return true;
}

}  // namespace

// Appends to out.instructions and errors without clearing them. After a bad instruction it returns
// false, yet the good ones before and after it are in out.
bool parseAssembly(const std::string& text, AsmProgram& out, std::string& errors) {
  bool unterminated = false;
  const std::string clean = withoutComments(text, unterminated);
  if (unterminated) {
    errors += "error: unterminated /* comment\n";
    return false;
  }
  std::vector<std::string> lines = split(clean, '\n');
  bool haveVersion = false;
  bool ok = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i) + 1;
    std::string statement = trim(lines[i]);
    // The plus is dropped and the pairing is not recorded, so the instruction is handled like any
    // other. A plus alone on its line is skipped.
    if (!statement.empty() && statement[0] == '+') statement = trim(statement.substr(1));  // co-issue
    if (statement.empty()) continue;
    LineParser parser(lineNumber, errors);
    if (!haveVersion) {
      if (!parseAssemblyVersion(statement, out.version)) {
        // Parsing ends here, unlike after a bad instruction, so later lines are not reported.
        return parser.fail("expected a version token such as vs.2.0 or ps_2_0, found '" + statement + "'");
      }
      haveVersion = true;
      continue;
    }
    AsmInstruction instruction;
    if (parser.parseInstruction(statement, instruction)) {
      out.instructions.push_back(instruction);
    } else {
      ok = false;
    }
  }
  // Reached when the text holds nothing but blanks, comments or lone plus signs, as any other
  // first statement either sets the version or returns above.
  if (!haveVersion) {
    errors += "error: no version token\n";
    return false;
  }
  return ok;
}

}  // namespace d3dx9
