// Compiling through the public D3DX9 entry points in tests.
#pragma once

#include <string>

#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dx9_test {

// The initial values survive when no code buffer comes back, so such an outcome shows stage 99 and
// an empty glsl.
struct CompileOutcome {
  HRESULT hr = E_FAIL;
  DWORD stage = 99;
  std::string glsl;    // decoded from the blob
  std::string errors;  // text of the error buffer
  ID3DXConstantTable* table = nullptr;

  // The destructor releases table, so a copy would release the same reference twice.
  CompileOutcome() = default;
  CompileOutcome(const CompileOutcome&) = delete;
  CompileOutcome& operator=(const CompileOutcome&) = delete;
  ~CompileOutcome() {
    if (table != nullptr) table->Release();
  }
};

// Copies what the buffers hold into out and releases them, so the caller must not use either
// pointer afterwards. A null buffer is skipped and leaves its fields as they were.
inline void takeBuffers(LPD3DXBUFFER code, LPD3DXBUFFER errors, CompileOutcome& out) {
  if (code != nullptr) {
    shader_blob::decode(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(), out.stage,
                        out.glsl);
    code->Release();
  }
  if (errors != nullptr) {
    out.errors = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
}

inline void compile(const std::string& source, const char* profile, CompileOutcome& out,
                    DWORD flags = D3DXSHADER_DEBUG, const D3DXMACRO* defines = nullptr) {
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  // The table goes straight into out, whose destructor releases it, so pass a fresh outcome for
  // each compile.
  out.hr = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), defines, nullptr, "main", profile,
                             flags, &code, &errors, &out.table);
  takeBuffers(code, errors, out);
}

inline void assemble(const std::string& source, CompileOutcome& out) {
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  // No constant table is requested here, so out.table stays as it was.
  out.hr = D3DXAssembleShader(source.c_str(), static_cast<UINT>(source.size()), nullptr, nullptr,
                              D3DXSHADER_DEBUG, &code, &errors);
  takeBuffers(code, errors, out);
}

// The last statement of the program's main function.
inline std::string lastStatementOfMain(const std::string& glsl) {
  // Given "a = b;\n  c = d;\n}", the last semicolon is on the second line, and the result is "c =
  // d;" without its indentation.
  std::size_t end = glsl.rfind(';');
  if (end == std::string::npos) return "";
  std::size_t begin = glsl.rfind('\n', end);
  begin = begin == std::string::npos ? 0 : begin + 1;
  std::string line = glsl.substr(begin, end + 1 - begin);
  line.erase(0, line.find_first_not_of(' '));
  return line;
}

}  // namespace d3dx9_test
