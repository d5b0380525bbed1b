// A device that only keeps the two float register files and reports chosen
// shader versions: enough to watch what constant tables write and which
// profiles the device gets, without a display. Every other call fails.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3dx9_test {

// Setters go through store and getters through load, each on the vector of its own stage, so a
// test can write through the interface and read the floats directly. The remaining device calls
// are refusals that keep the class concrete.
class RegisterFileDevice final : public IDirect3DDevice9 {
 public:
  // 256 vertex and 224 pixel registers of four floats each, so 1024 and 896 floats. The fill of -7
  // lets a test tell a register nobody wrote from one that was set to zero.
  RegisterFileDevice() : vertex(256 * 4, -7.0f), pixel(224 * 4, -7.0f) {}

  std::vector<float> vertex;  // float registers, filled with -7 at the start
  std::vector<float> pixel;
  // Both versions are plain fields read anew by GetDeviceCaps, so a test can change them between
  // calls to steer which profile is reported.
  DWORD vertexShaderVersion = D3DVS_VERSION(3, 0);
  DWORD pixelShaderVersion = D3DPS_VERSION(3, 0);
  // Counts successful set calls of both stages together, not registers: one call that sets four
  // registers adds 1.
  int writes = 0;

  // Points at the four floats of register r. The index is not checked, so r must stay below 256
  // here and below 224 for the pixel file, and the pointer lasts only while the vector is not
  // resized.
  const float* vertexRegister(UINT r) const { return &vertex[r * 4]; }
  const float* pixelRegister(UINT r) const { return &pixel[r * 4]; }

  // Nothing is counted and Release never deletes, so the device lives as long as the test's own
  // object. It must outlive everything that keeps a pointer to it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
    *caps = D3DCAPS9{};
    // The structure was zeroed just before, so every capability other than the two shader versions
    // reads as zero.
    caps->VertexShaderVersion = vertexShaderVersion;
    caps->PixelShaderVersion = pixelShaderVersion;
    return D3D_OK;
  }
  HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override {
    return store(vertex, start, data, count);
  }
  HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override {
    return load(vertex, start, data, count);
  }
  HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override {
    return store(pixel, start, data, count);
  }
  HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override {
    return load(pixel, start, data, count);
  }

  // From here on the parameters are unnamed and untouched. Output pointers keep whatever they held
  // before, so callers have to look at the HRESULT first.
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**,
                              HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                    HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetFrontBufferData(UINT, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
  // Answers with the code Direct3D 9 uses for a query type that is not supported, which callers
  // can treat as a missing feature and not as a wrong call.
  HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override { return D3DERR_NOTAVAILABLE; }
  HRESULT BeginScene() override { return D3DERR_INVALIDCALL; }
  HRESULT EndScene() override { return D3DERR_INVALIDCALL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3DERR_INVALIDCALL; }
  HRESULT GetViewport(D3DVIEWPORT9*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT SetSamplerState(DWORD, D3DSAMPLERSTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetFVF(DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT CreateVertexShader(const DWORD*, IDirect3DVertexShader9**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return D3DERR_INVALIDCALL; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3DERR_INVALIDCALL; }
  HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return D3DERR_INVALIDCALL; }
  HRESULT CreatePixelShader(const DWORD*, IDirect3DPixelShader9**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3DERR_INVALIDCALL; }

 private:
  // start and count are in registers, while data holds four floats for each of them.
  HRESULT store(std::vector<float>& file, UINT start, const float* data, UINT count) {
    // The whole range is tested before anything is copied, so a refused call changes no register
    // and is not counted. In the vertex file, start 254 with count 2 ends at 1024 and passes;
    // start 255 with count 2 would end at 1028 and is refused.
    if ((start + count) * 4 > file.size()) return D3DERR_INVALIDCALL;
    // With start 2, the float at i = 5 goes to index 13, the second component of register 3.
    for (UINT i = 0; i < count * 4; ++i) file[start * 4 + i] = data[i];
    ++writes;
    return D3D_OK;
  }
  // Static and on a const file, since reading changes neither the registers nor the write counter.
  // A refused range leaves data as it was.
  static HRESULT load(const std::vector<float>& file, UINT start, float* data, UINT count) {
    if ((start + count) * 4 > file.size()) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < count * 4; ++i) data[i] = file[start * 4 + i];
    return D3D_OK;
  }
};

}  // namespace d3dx9_test
