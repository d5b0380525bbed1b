/*
 * Scans the token list for ": register ( cN )" and steps back from the colon to the declared name,
 * without parsing types or scopes, so a name bound twice keeps its last index.
 */
#include "platform/d3dx9/explicit_registers.h"

#include <cctype>
#include <vector>

#include "platform/d3dx9/hlsl_source_limits.h"

namespace d3dx9 {

std::map<std::string, UINT> explicitConstantRegisters(const std::string& source) {
  // name [ '[' ... ']' ] ':' register '(' cN ')'
  const std::vector<std::string> t = hlslTokens(hlslWithoutComments(source));
  std::map<std::string, UINT> out;
  for (std::size_t i = 0; i + 4 < t.size(); ++i) {
    if (t[i] != ":" || t[i + 1] != "register" || t[i + 2] != "(" || t[i + 4] != ")") continue;
    const std::string& reg = t[i + 3];
    // At most four digits follow the c, so index stays within 9999; sampler registers such as s0
    // drop out here.
    if (reg.size() < 2 || reg.size() > 5 || (reg[0] != 'c' && reg[0] != 'C')) continue;
    UINT index = 0;
    bool digits = true;
    for (std::size_t k = 1; k < reg.size(); ++k) {
      digits = digits && std::isdigit(static_cast<unsigned char>(reg[k]));
      index = index * 10 + static_cast<UINT>(reg[k] - '0');
    }
    if (!digits || i == 0) continue;
    std::size_t name = i - 1;
    // In "bones[4] : register(c10)" the walk goes from "]" back to "[", then one more token to
    // bones.
    if (t[name] == "]") {  // an array: back over its size
      while (name > 0 && t[name] != "[") --name;
      if (name == 0) continue;
      --name;
    }
    const char first = t[name][0];
    if (std::isalpha(static_cast<unsigned char>(first)) || first == '_') out[t[name]] = index;
  }
  return out;
}

}  // namespace d3dx9
