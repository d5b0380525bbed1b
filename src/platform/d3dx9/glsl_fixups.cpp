#include "platform/d3dx9/glsl_fixups.h"

#include <regex>
#include <sstream>

namespace d3dx9 {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

std::string floatTypeName(int components) {
  return components == 1 ? "float" : "vec" + std::to_string(components);
}

std::string widenToVec4(const std::string& expr, int components) {
  switch (components) {
    case 1:
      return "vec4(" + expr + ", 0.0, 0.0, 1.0)";
    case 2:
      return "vec4(" + expr + ", 0.0, 1.0)";
    case 3:
      return "vec4(" + expr + ", 1.0)";
    default:
      return expr;
  }
}

std::string narrowVec4(const std::string& expr, int components) {
  static const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ""};
  return expr + swizzles[components >= 1 && components <= 4 ? components : 4];
}

bool applyGlslFixups(std::string& glsl, const GlslFixups& fixups, std::string& errors) {
  std::vector<std::string> lines = splitLines(glsl);

  for (const std::string& name : fixups.privatized) {
    const std::regex declaration(
        "^(layout\\([^)]*\\)\\s+)?((flat|noperspective|centroid|sample|smooth)\\s+)*"
        "(in|out)\\s+(\\w+)\\s+" + name + ";\\s*$");
    bool found = false;
    for (std::string& line : lines) {
      std::smatch m;
      if (std::regex_match(line, m, declaration)) {
        line = m[5].str() + " " + name + ";";
        found = true;
        break;
      }
    }
    if (!found) {
      errors += "error: internal: no declaration of " + name + " in the generated code\n";
      return false;
    }
  }

  int mains = 0;
  for (std::string& line : lines) {
    if (line == "void main()") {
      line = "void hd_main()";
      ++mains;
    }
  }
  if (mains != 1) {
    errors += "error: internal: the generated code has no single main\n";
    return false;
  }

  std::size_t insertAt = 0;
  while (insertAt < lines.size() && !lines[insertAt].empty() && lines[insertAt][0] == '#') {
    ++insertAt;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
               fixups.declarations.begin(), fixups.declarations.end());

  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  out += "void main()\n{\n";
  for (const std::string& s : fixups.before) out += "    " + s + "\n";
  out += "    hd_main();\n";
  for (const std::string& s : fixups.after) out += "    " + s + "\n";
  out += "}\n";
  glsl = std::move(out);
  return true;
}

}  // namespace d3dx9
