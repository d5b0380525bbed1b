/*
 * Edits generated GLSL as plain text, one line at a time, without parsing it. Both editing
 * functions split the program into lines, find what they need with whole-line matches and assign
 * the caller's string only as their last step, so after a failure the text is unchanged and errors
 * has gained a message. They therefore depend on the generator's layout, such as an opening brace
 * on a line of its own. The small string helpers build expressions that convert between vec4 and
 * narrower types.
 */
#include "platform/d3dx9/glsl_fixups.h"

#include <algorithm>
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

// The swizzle is appended directly, so a compound expression needs its own parentheses: a + b with
// 2 components becomes a + b.xy. Counts outside 1 to 4 leave the expression as it is.
std::string narrowVec4(const std::string& expr, int components) {
  static const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ""};
  return expr + swizzles[components >= 1 && components <= 4 ? components : 4];
}

bool placeBlockMembers(std::string& glsl, const std::string& blockName, const std::vector<unsigned>& offsets,
                       std::string& errors) {
  std::vector<std::string> lines = splitLines(glsl);
  // The name goes into the pattern unescaped, so it must be a plain identifier.
  const std::regex opening("^layout\\([^)]*\\) uniform " + blockName + "$");
  // Group 2 is the qualifier list, 3 the type, 4 the name and 5 an array suffix. With offset 32,
  // "layout(row_major) mat4 m[2];" becomes "layout(row_major, offset = 32) mat4 m[2];".
  const std::regex member("^\\s*(layout\\(([^)]*)\\)\\s+)?(\\w+)\\s+(\\w+)(\\[\\d+\\])?;$");
  std::size_t first = 0;
  while (first < lines.size() && !std::regex_match(lines[first], opening)) ++first;
  if (first + 1 >= lines.size() || lines[first + 1] != "{") {
    errors += "error: internal: no block " + blockName + " in the generated code\n";
    return false;
  }
  std::vector<std::pair<unsigned, std::string>> members;
  std::size_t end = first + 2;
  for (; end < lines.size() && lines[end].rfind('}', 0) != 0; ++end) {
    std::smatch m;
    const std::size_t index = end - (first + 2);
    if (!std::regex_match(lines[end], m, member) || index >= offsets.size()) {
      errors += "error: internal: unexpected member line '" + lines[end] + "'\n";
      return false;
    }
    const unsigned offset = offsets[index];
    std::string qualifiers;
    if (m[2].str().find("row_major") != std::string::npos) qualifiers = "row_major, ";
    if (m[2].str().find("column_major") != std::string::npos) qualifiers = "column_major, ";
    members.emplace_back(offset, "    layout(" + qualifiers + "offset = " + std::to_string(offset) + ") " +
                                     m[3].str() + " " + m[4].str() + m[5].str() + ";");
  }
  if (end >= lines.size() || members.size() != offsets.size()) {
    errors += "error: internal: the block " + blockName + " does not match its constants\n";
    return false;
  }
  // Sorting has to wait until each member is paired with its offset, because offsets are indexed
  // by declared position.
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < members.size(); ++i) lines[first + 2 + i] = members[i].second;
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  glsl = std::move(out);
  return true;
}

bool applyGlslFixups(std::string& glsl, const GlslFixups& fixups, std::string& errors) {
  std::vector<std::string> lines = splitLines(glsl);

  for (const std::string& name : fixups.privatized) {
    // Group 5 is the type, so "layout(location = 0) flat in vec4 v;" becomes "vec4 v;".
    const std::regex declaration(
        "^(layout\\([^)]*\\)\\s+)?((flat|noperspective|centroid|sample|smooth)\\s+)*"
        "(in|out)\\s+(\\w+)\\s+" +
        name + ";\\s*$");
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

  // With the original body in a function of its own, an early return there leaves only hd_main and
  // the after statements still run.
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

  // GLSL wants #version ahead of any declaration, so the insertion point follows the unbroken run
  // of # lines at the top; a blank line ends that run.
  std::size_t insertAt = 0;
  while (insertAt < lines.size() && !lines[insertAt].empty() && lines[insertAt][0] == '#') {
    ++insertAt;
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), fixups.declarations.begin(),
               fixups.declarations.end());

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
