// The .shd splitting and the dialect choice on arbitrary text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/shader_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  size_t length = std::strlen(text.data());
  ShaderSections sections = splitShaderSections(text.data());
  for (const char* program : {sections.vertexText, sections.pixelText}) {
    if (program == nullptr) continue;
    // Each program lies inside the text and ends at its terminator.
    if (program < text.data() || program > text.data() + length) __builtin_trap();
    isAssemblyProgram(program, program == sections.pixelText);
  }
  return 0;
}
