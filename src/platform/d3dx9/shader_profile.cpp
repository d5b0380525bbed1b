/*
 * Turns profile names and assembly version tokens into a stage with major and minor numbers, and
 * those into a Direct3D version word. Both parsers check the spelling rules of their own form,
 * then pass their tables of accepted versions to parseVersion(), which does the matching. Variants
 * such as 2_a or 3_sw get the numbers of their base version, so the suffix is lost.
 */
#include "platform/d3dx9/shader_profile.h"

#include "platform/d3d9/shader_blob.h"

namespace d3dx9 {
namespace {

struct KnownVersion {
  const char* text;  // after the stage prefix and separator
  int major;
  int minor;
};

// Reads "vs" or "ps", the separator, and the version that follows.
bool parseVersion(const std::string& s, char separator, const KnownVersion* known, int count,
                  const KnownVersion* knownPixel, int pixelCount, ShaderProfile& out) {
  // At least the two prefix letters, a separator and one more character, so that s[2] and
  // substr(3) are in range.
  if (s.size() < 4 || s[2] != separator) return false;
  std::string prefix = s.substr(0, 2);
  for (char& c : prefix) c = static_cast<char>(c | 0x20);
  std::string rest = s.substr(3);
  // With '.' as separator, "VS.2.X" leaves "2_x" here and so matches the tables, which are written
  // with underscores.
  for (char& c : rest) {
    if (c == separator) c = '_';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  }
  const KnownVersion* list = nullptr;
  int n = 0;
  if (prefix == "vs") {
    // The stage is already set when the version then fails to match, so out is meaningful only
    // after a true result.
    out.stage = shader_blob::kStageVertex;
    list = known;
    n = count;
  } else if (prefix == "ps") {
    out.stage = shader_blob::kStagePixel;
    list = knownPixel;
    n = pixelCount;
  } else {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (rest == list[i].text) {
      out.major = list[i].major;
      out.minor = list[i].minor;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parseCompileProfile(const std::string& name, ShaderProfile& out) {
  static const KnownVersion vertex[] = {{"1_1", 1, 1},  {"2_0", 2, 0}, {"2_a", 2, 0},
                                        {"2_sw", 2, 0}, {"3_0", 3, 0}, {"3_sw", 3, 0}};
  static const KnownVersion pixel[] = {{"1_1", 1, 1}, {"1_2", 1, 2}, {"1_3", 1, 3}, {"1_4", 1, 4},
                                       {"2_0", 2, 0}, {"2_a", 2, 0}, {"2_b", 2, 0}, {"2_sw", 2, 0},
                                       {"3_0", 3, 0}, {"3_sw", 3, 0}};
  // Compile profiles are written with underscores only and in lower case.
  for (char c : name) {
    if (c == '.' || (c >= 'A' && c <= 'Z')) return false;
  }
  // The counts must follow the tables: 6 vertex and 10 pixel entries.
  return parseVersion(name, '_', vertex, 6, pixel, 10, out);
}

bool parseAssemblyVersion(const std::string& token, ShaderProfile& out) {
  static const KnownVersion vertex[] = {{"1_0", 1, 0},  {"1_1", 1, 1}, {"2_0", 2, 0}, {"2_x", 2, 0},
                                        {"2_sw", 2, 0}, {"3_0", 3, 0}, {"3_sw", 3, 0}};
  static const KnownVersion pixel[] = {{"1_0", 1, 0}, {"1_1", 1, 1}, {"1_2", 1, 2}, {"1_3", 1, 3},
                                       {"1_4", 1, 4}, {"2_0", 2, 0}, {"2_x", 2, 0}, {"2_sw", 2, 0},
                                       {"3_0", 3, 0}, {"3_sw", 3, 0}};
  if (token.size() < 4) return false;
  char separator = token[2];
  if (separator != '.' && separator != '_') return false;
  // One spelling throughout: "vs.2.0" or "vs_2_0", not a mixture.
  for (std::size_t i = 3; i < token.size(); ++i) {
    char c = token[i];
    // Needed because parseVersion() leaves a foreign underscore alone, so "vs.2_0" would otherwise
    // match 2_0.
    if ((c == '.' || c == '_') && c != separator) return false;
  }
  return parseVersion(token, separator, vertex, 7, pixel, 10, out);
}

DWORD versionToken(const ShaderProfile& profile) {
  DWORD base = profile.stage == shader_blob::kStageVertex ? 0xFFFE0000u : 0xFFFF0000u;
  // ps_1_4 gives 0xFFFF0000 | 0x0100 | 0x04 = 0xFFFF0104.
  return base | (static_cast<DWORD>(profile.major) << 8) | static_cast<DWORD>(profile.minor);
}

}  // namespace d3dx9
