// What building the demo's programs costs at start-up: HLSL through the
// front end and SPIRV-Cross, and assembly through our translator.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/lighting_shaders.h"

namespace {

// Each iteration compiles the text from its entry point main, with no defines, include handler or
// flags. Releasing the code and the constant table belongs to the time measured.
void compileOnce(benchmark::State& state, const char* text, const char* profile) {
  const UINT length = static_cast<UINT>(std::strlen(text));
  for (auto _ : state) {
    LPD3DXBUFFER code = nullptr;
    LPD3DXCONSTANTTABLE table = nullptr;
    HRESULT hr = D3DXCompileShader(text, length, nullptr, nullptr, "main", profile, 0, &code, nullptr, &table);
    if (FAILED(hr)) {
      // In a range-based loop SkipWithError only marks the run as failed; the break is what leaves
      // it.
      state.SkipWithError("compile failed");
      break;
    }
    code->Release();
    table->Release();
  }
}

void BM_CompileLightingVertexProgram(benchmark::State& state) {
  compileOnce(state, d3dx9_test::kLightingVertexProgram, "vs_3_0");
}
BENCHMARK(BM_CompileLightingVertexProgram)->Unit(benchmark::kMillisecond);

void BM_CompileLightingPixelProgram(benchmark::State& state) {
  compileOnce(state, d3dx9_test::kLightingPixelProgram, "ps_3_0");
}
BENCHMARK(BM_CompileLightingPixelProgram)->Unit(benchmark::kMillisecond);

void BM_AssembleVertexProgram(benchmark::State& state) {
  // A small lit transform: the position goes through the matrix in c0 to c3, the dot product of
  // normal and c4 is kept from falling below c5.x and scales the colour c6, and the texture
  // coordinate passes through.
  const char* text =
      "vs.2.0\ndcl_position v0\ndcl_normal v1\ndcl_texcoord0 v2\n"
      "m4x4 oPos, v0, c0\ndp3 r0.x, v1, c4\nmax r0.x, r0.x, c5.x\n"
      "mul oD0, r0.x, c6\nmov oT0, v2\n";
  const UINT length = static_cast<UINT>(std::strlen(text));
  for (auto _ : state) {
    LPD3DXBUFFER code = nullptr;
    if (FAILED(D3DXAssembleShader(text, length, nullptr, nullptr, 0, &code, nullptr))) {
      state.SkipWithError("assembly failed");
      break;
    }
    code->Release();
  }
}
BENCHMARK(BM_AssembleVertexProgram)->Unit(benchmark::kMicrosecond);

}  // namespace
