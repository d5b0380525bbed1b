/*
 * Splits semantic text into a name and an index and looks that pair up among the fixed shader_blob
 * slots, with -1 for no slot. The lookups compare upper-case names, so a Semantic should come from
 * parseSemantic.
 */
#include "platform/d3dx9/semantics.h"

#include "platform/d3d9/shader_blob.h"

namespace d3dx9 {

bool parseSemantic(const std::string& text, Semantic& out) {
  // For "TEXCOORD12" end stops at 8, which leaves index 12. Text of digits alone fails.
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] >= '0' && text[end - 1] <= '9') --end;
  if (end == 0 || text.size() - end > 2) return false;
  std::string name = text.substr(0, end);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  int index = 0;
  for (std::size_t i = end; i < text.size(); ++i) index = index * 10 + (text[i] - '0');
  // The system-value names fold after upper-casing and keep their index, so "sv_target1" becomes
  // COLOR with index 1.
  if (name == "SV_TARGET") name = "COLOR";
  else if (name == "SV_POSITION") name = "POSITION";
  else if (name == "SV_DEPTH") name = "DEPTH";
  out.name = name;
  out.index = index;
  return true;
}

int vertexAttribLocation(const Semantic& s) {
  using namespace shader_blob;
  if (s.name == "TEXCOORD") return s.index < 8 ? kAttribTexCoord0 + s.index : -1;
  if (s.name == "COLOR") return s.index < 2 ? kAttribColor0 + s.index : -1;
  if (s.index != 0) return -1;
  if (s.name == "POSITION") return kAttribPosition;
  if (s.name == "NORMAL") return kAttribNormal;
  if (s.name == "TANGENT") return kAttribTangent;
  if (s.name == "BINORMAL") return kAttribBinormal;
  if (s.name == "BLENDWEIGHT") return kAttribBlendWeight;
  if (s.name == "PSIZE") return kAttribPointSize;
  return -1;
}

int varyingLocation(const Semantic& s) {
  using namespace shader_blob;
  if (s.name == "TEXCOORD") return s.index < 8 ? kVaryingTexCoord0 + s.index : -1;
  if (s.name == "COLOR") return s.index < 2 ? kVaryingColor0 + s.index : -1;
  return -1;
}

std::string clampedColorOutput(const std::string& vec4Value) {
  // mix with a boolean vector selects per component. The value's text is pasted twice, so it must
  // be free of side effects.
  return "mix(clamp(" + vec4Value + ", 0.0, 1.0), vec4(0.0), isnan(" + vec4Value + "))";
}

}  // namespace d3dx9
