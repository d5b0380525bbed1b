// The Direct3D 9 layer's costs per call: text quads through the fixed
// function, an indexed mesh through shader programs, and a present. Needs
// an X server: run it with scripts/with-xvfb.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/shader_blob.h"
#include "platform/win32/windows.h"

namespace {

// Every benchmark draws on one shared window and device, made when device() is first called, and
// returns early if there is none. The two drawing benchmarks prepare their resources and state
// outside the timed loop and end each iteration with finish(), so that the time holds the
// completed work and not just the issuing of calls. The present benchmark does without that
// readback. Since the device outlives each benchmark, state that one of them sets stays for the
// next unless it is put back.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// One window and device for all benchmarks.
struct Context {
  HWND window = nullptr;
  IDirect3D9* direct3D = nullptr;
  // Stays null if the window or the device could not be made; device() tests this field alone.
  IDirect3DDevice9* device = nullptr;

  Context() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = "D3D9Bench";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "D3D9Bench", "bench", WS_POPUP, 0, 0, 256, 256, nullptr, nullptr, nullptr,
                             nullptr);
    // Leaves direct3D and device null, so the failure shows up later as a skipped benchmark.
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 256;
    pp.BackBufferHeight = 256;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    // Clear with D3DCLEAR_ZBUFFER needs a depth buffer attached, and this makes one together with
    // the device.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    // Present must not wait for the display's refresh, or BM_ClearAndPresent would time the
    // refresh rate.
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) !=
        D3D_OK)
      device = nullptr;
  }
};

// SkipWithError marks the run as failed but does not leave the function, so null still comes back
// and each caller has to test for it.
IDirect3DDevice9* device(benchmark::State& state) {
  static Context context;
  if (context.device == nullptr) state.SkipWithError("no device (is DISPLAY set?)");
  return context.device;
}

void finish(IDirect3DDevice9* d) {
  // Reading one pixel back waits for the rendering to complete.
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* copy = nullptr;
  d->GetRenderTarget(0, &target);
  // GetRenderTargetData needs a system-memory surface of the target's size and format, so these
  // values must follow the back buffer's in Context.
  d->CreateOffscreenPlainSurface(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  d->GetRenderTargetData(target, copy);
  copy->Release();
  // GetRenderTarget added a reference, which has to be given back on every call.
  target->Release();
}

void BM_TextQuads(benchmark::State& state) {
  IDirect3DDevice9* d = device(state);
  if (d == nullptr) return;
  IDirect3DTexture9* font = nullptr;
  d->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &font, nullptr);
  d->SetTexture(0, font);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // The flags must describe Vertex field by field: 12 bytes of position, 4 of colour and 8 of one
  // texture coordinate pair, 24 in all.
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  struct Vertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
  };
  for (auto _ : state) {
    for (int c = 0; c < 100; ++c) {
      // Twenty quads to a row, five rows: c = 47 gives column 7 and row 2, so x = 0.35 and y =
      // 0.2.
      int column = c % 20, row = c / 20;
      float x = column * 0.05f, y = row * 0.1f;
      Vertex quad[4] = {{x, y, 0, 0xFFFFFF, 0, 0},
                        {x + 0.05f, y, 0, 0xFFFFFF, 1, 0},
                        {x + 0.05f, y + 0.1f, 0, 0xFFFFFF, 1, 1},
                        {x, y + 0.1f, 0, 0xFFFFFF, 0, 1}};
      // Four fan vertices make two triangles. The call takes the vertices from user memory before
      // it returns, so quad can be rebuilt for the next one.
      d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    }
    // One readback for a hundred quads spreads its cost thinly over the items.
    finish(d);
  }
  state.SetItemsProcessed(state.iterations() * 100);
  // Blending would otherwise carry over to the next benchmark on the shared device.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetTexture(0, nullptr);
  font->Release();
}
BENCHMARK(BM_TextQuads)->Unit(benchmark::kMicrosecond);

// The argument is the number of cells along each side: 10 gives 121 vertices and 200 triangles, 70
// gives 5041 and 9800.
void BM_IndexedMesh(benchmark::State& state) {
  IDirect3DDevice9* d = device(state);
  if (d == nullptr) return;
  // A grid of triangles covering the target, drawn with a shader pair.
  const int cells = static_cast<int>(state.range(0));
  std::vector<float> vertices;
  for (int y = 0; y <= cells; ++y)
    for (int x = 0; x <= cells; ++x) {
      // Maps 0..cells to -1..1, so the vertex shader needs no matrix; with 10 cells, x = 5 lands
      // on 0.
      vertices.push_back(-1.0f + 2.0f * x / cells);
      vertices.push_back(-1.0f + 2.0f * y / cells);
      vertices.push_back(0.5f);
    }
  std::vector<DWORD> indices;
  for (int y = 0; y < cells; ++y)
    for (int x = 0; x < cells; ++x) {
      // The cell's corners, with cells + 1 vertices to a row: for 10 cells, x = 3 and y = 2 give a
      // = 25, b = 26, c = 36 and e = 37. The two triangles share the edge from b to c.
      DWORD a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, e = c + 1;
      indices.insert(indices.end(), {a, b, c, b, e, c});
    }
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  d->CreateVertexBuffer(static_cast<UINT>(vertices.size() * 4), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb,
                        nullptr);
  d->CreateIndexBuffer(static_cast<UINT>(indices.size() * 4), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32,
                       D3DPOOL_MANAGED, &ib, nullptr);
  void* data;
  // A size of 0 locks the whole buffer.
  vb->Lock(0, 0, &data, 0);
  std::memcpy(data, vertices.data(), vertices.size() * 4);
  vb->Unlock();
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, indices.data(), indices.size() * 4);
  ib->Unlock();
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  d->CreateVertexDeclaration(elements, &declaration);
  std::vector<DWORD> vsBlob = shader_blob::encode(shader_blob::kStageVertex, R"(#version 450
layout(std140, binding = 0) uniform hd_VertexConstants { vec4 c[256]; };
layout(std140, binding = 2) uniform hd_DeviceState { vec4 hd_PixelOffset; };
layout(location = 0) in vec4 inPosition;
out gl_PerVertex { vec4 gl_Position; };
void main() {
  gl_Position = vec4(inPosition.xyz, 1.0) + c[0];
  gl_Position.xy += hd_PixelOffset.xy * gl_Position.w;
})");
  std::vector<DWORD> psBlob = shader_blob::encode(shader_blob::kStagePixel, R"(#version 450
layout(std140, binding = 1) uniform hd_PixelConstants { vec4 c[224]; };
layout(location = 0) out vec4 outColor;
void main() { outColor = c[0]; })");
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  d->CreateVertexShader(vsBlob.data(), &vs);
  d->CreatePixelShader(psBlob.data(), &ps);
  d->SetVertexShader(vs);
  d->SetPixelShader(ps);
  d->SetVertexDeclaration(declaration);
  // The stride of 12 bytes is the three floats the declaration describes.
  d->SetStreamSource(0, vb, 0, 12);
  d->SetIndices(ib);
  const float zero[4] = {0, 0, 0, 0}, color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  // The vertex shader adds c[0] to the position, so it must be zero for the grid to stay where it
  // was built; the pixel shader returns its own c[0] as the colour.
  d->SetVertexShaderConstantF(0, zero, 1);
  d->SetPixelShaderConstantF(0, color, 1);
  UINT triangles = static_cast<UINT>(indices.size() / 3);
  for (auto _ : state) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(vertices.size() / 3), 0, triangles);
    finish(d);
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  // Unbinds everything before the references are released, so that the next benchmark starts
  // without this one's shaders and buffers.
  d->SetVertexShader(nullptr);
  d->SetPixelShader(nullptr);
  d->SetStreamSource(0, nullptr, 0, 0);
  d->SetIndices(nullptr);
  d->SetVertexDeclaration(nullptr);
  for (IUnknown* o : std::initializer_list<IUnknown*>{vs, ps, declaration, vb, ib}) o->Release();
}
BENCHMARK(BM_IndexedMesh)->Arg(10)->Arg(70)->Unit(benchmark::kMicrosecond);

void BM_ClearAndPresent(benchmark::State& state) {
  IDirect3DDevice9* d = device(state);
  if (d == nullptr) return;
  for (auto _ : state) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
    d->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
