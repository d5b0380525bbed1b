// A .shd file of any content through what the renderer does with it: split
// into its two programs, each handed to the assembler or to the HLSL
// compiler as its text says. Each call either fails with its message text
// or gives code that decodes, and a compiled program's constant table
// describes every constant it lists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/d3dx9.h"
#include "render/shader_file.h"

namespace {

void checkConstants(ID3DXConstantTable* table) {
  D3DXCONSTANTTABLE_DESC description{};
  if (FAILED(table->GetDesc(&description))) __builtin_trap();
  for (UINT i = 0; i < description.Constants; ++i) {
    D3DXHANDLE handle = table->GetConstant(nullptr, i);
    if (handle == nullptr) __builtin_trap();
    D3DXCONSTANT_DESC constant{};
    UINT count = 1;
    if (FAILED(table->GetConstantDesc(handle, &constant, &count)) || count != 1 || constant.Name == nullptr ||
        table->GetConstantByName(nullptr, constant.Name) == nullptr) {
      __builtin_trap();
    }
    table->GetSamplerIndex(handle);
  }
}

void build(const char* text, bool pixelProgram) {
  UINT length = static_cast<UINT>(std::strlen(text));
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  LPD3DXCONSTANTTABLE constants = nullptr;
  HRESULT result;
  bool assembly = isAssemblyProgram(text, pixelProgram);
  if (assembly) {
    result = D3DXAssembleShader(text, length, nullptr, nullptr, D3DXSHADER_DEBUG, &code, &errors);
  } else {
    result = D3DXCompileShader(text, length, nullptr, nullptr, "main", pixelProgram ? "ps_3_0" : "vs_3_0",
                               D3DXSHADER_DEBUG, &code, &errors, &constants);
    if (SUCCEEDED(result) != (constants != nullptr)) __builtin_trap();
  }
  if (SUCCEEDED(result) != (code != nullptr)) __builtin_trap();
  if (code != nullptr) {
    DWORD stage = 0;
    std::string glsl;
    if (!shader_blob::decode(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(), stage,
                             glsl) ||
        // An assembly text names its own stage; a compiled one has the profile's.
        (!assembly && stage != (pixelProgram ? shader_blob::kStagePixel : shader_blob::kStageVertex))) {
      __builtin_trap();
    }
    code->Release();
  }
  if (errors != nullptr) {
    // The message is text that ends in its terminator.
    const char* message = static_cast<const char*>(errors->GetBufferPointer());
    DWORD size = errors->GetBufferSize();
    if (size == 0 || message[size - 1] != '\0') __builtin_trap();
    errors->Release();
  }
  if (constants != nullptr) {
    checkConstants(constants);
    constants->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  ShaderSections sections = splitShaderSections(text.data());
  if (sections.vertexText != nullptr) build(sections.vertexText, false);
  if (sections.pixelText != nullptr) build(sections.pixelText, true);
  return 0;
}
