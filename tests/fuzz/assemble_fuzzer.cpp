// Any text handed to the assembler gives an error or code whose GLSL
// compiles, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/glsl_reflection.h"
#include "platform/d3d9/shader_blob.h"
#include "platform/d3dx9/d3dx9.h"

// Aborting is how a broken rule reaches the fuzzer. Success and a code buffer must come together,
// and any code must decode to GLSL that compiles for its stage. Inputs over 65536 bytes are
// skipped. Both buffers are released on their own, so neither leaks when only one is set.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  HRESULT hr = D3DXAssembleShader(reinterpret_cast<const char*>(data), static_cast<UINT>(size), nullptr, nullptr,
                                  0, &code, &errors);
  if (SUCCEEDED(hr) != (code != nullptr)) std::abort();
  if (code != nullptr) {
    DWORD stage = 0;
    std::string glsl;
    if (!shader_blob::decode(static_cast<const DWORD*>(code->GetBufferPointer()), code->GetBufferSize(), stage,
                             glsl) ||
        !d3dx9_test::reflectGlsl(glsl, stage == shader_blob::kStageVertex).compiled) {
      std::abort();
    }
    code->Release();
  }
  if (errors != nullptr) errors->Release();
  return 0;
}
