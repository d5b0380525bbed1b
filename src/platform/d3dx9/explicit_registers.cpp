#include "platform/d3dx9/explicit_registers.h"

#include <regex>

namespace d3dx9 {
namespace {

std::string withoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::map<std::string, UINT> explicitConstantRegisters(const std::string& source) {
  static const std::regex binding(
      "([A-Za-z_][A-Za-z0-9_]*)\\s*(\\[[^\\]]*\\]\\s*)?:\\s*register\\s*\\(\\s*[cC]([0-9]{1,4})\\s*\\)");
  std::map<std::string, UINT> out;
  const std::string text = withoutComments(source);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), binding);
       it != std::sregex_iterator(); ++it) {
    out[(*it)[1].str()] = static_cast<UINT>(std::stoul((*it)[3].str()));
  }
  return out;
}

}  // namespace d3dx9
