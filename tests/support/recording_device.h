// A Direct3D 9 device for tests that records every call as text, such as
// "SetRenderState(27,1)" or "SetTexture(0,tex3)", and hands out objects with
// CPU memory behind their locks, so tests can check both the calls the
// renderer makes and the bytes it writes.
//
// Objects are named by kind and creation number ("tex1", "cube2", "vol3",
// "surf4", "vb5", "ib6", "decl7", "vs8", "ps9"); the device's own surfaces
// are "backbuffer" and "depthbuffer" (renamed "backbuffer2" ... after each
// Reset). A null object prints as "null".
#pragma once

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9.h"

class RecordingDevice;

// Every recording object: a name and a reference count, reported to the
// device when the last reference goes.
class RecordingObject {
 public:
  RecordingObject(RecordingDevice& owner, std::string objectName);
  virtual ~RecordingObject();
  RecordingDevice& device;
  const std::string name;
  ULONG references = 1;
};

// ---- Formatting of recorded calls ---------------------------------------
std::string callArgument(const char* text);
std::string callArgument(const std::string& text);
std::string callArgument(std::nullptr_t);
std::string callArgument(IUnknown* object);
std::string callArgument(ID3DXConstantTable* table);
std::string callArgument(double value);
std::string callArgument(float value);
template <typename T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) std::string callArgument(T value) {
  if constexpr (std::is_signed_v<T>) return std::to_string(static_cast<long long>(value));
  else return std::to_string(static_cast<unsigned long long>(value));
}
template <typename T>
requires(std::is_base_of_v<IUnknown, T>) std::string callArgument(T* object) {
  return callArgument(static_cast<IUnknown*>(object));
}

// "Name(a,b,c)".
template <typename... Args>
std::string call(const char* name, Args... args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  ((text += (first ? "" : ","), text += callArgument(args), first = false), ...);
  return text + ")";
}

// One mip level (or cube face level) of a recording texture or surface.
struct RecordedLevel {
  UINT width = 0, height = 0, depth = 1;
  size_t rowPitch = 0, slicePitch = 0;
  std::vector<unsigned char> bytes;  // rows rowPitch apart, then guard bytes
  size_t dataBytes = 0;              // bytes before the guard
  int locks = 0;
  int unlocks = 0;
  bool guardIntact() const;
};

class RecordingDevice : public IDirect3DDevice9 {
 public:
  RecordingDevice();
  ~RecordingDevice() override;

  // ---- What tests look at -------------------------------------------------
  std::vector<std::string> calls;
  // Calls since the last take, and forgets them.
  std::vector<std::string> take();
  // The recorded calls that start with prefix, such as "SetRenderState".
  std::vector<std::string> callsTo(const std::string& prefix) const;
  // Names of the objects alive now, the device's own surfaces excepted.
  std::set<std::string> liveObjects() const;
  RecordingObject* find(const std::string& name) const;
  // The levels of a recording texture, volume, cube face or surface.
  std::vector<RecordedLevel>& levelsOf(const std::string& name, int face = 0);

  struct UpDraw {
    D3DPRIMITIVETYPE type;
    UINT primitives;
    UINT stride;
    std::vector<unsigned char> vertices;
  };
  std::vector<UpDraw> upDraws;
  std::map<DWORD, D3DMATRIX> transforms;
  D3DPRESENT_PARAMETERS resetParameters = {};

  // ---- What tests control -------------------------------------------------
  D3DCAPS9 caps = {};
  std::set<std::string> refuse;  // operation names that fail, e.g. "CreateTexture"
  bool refuseLocks = false;
  size_t extraRowPitch = 0;  // padding added to the pitch of new textures
  UINT backBufferWidth = 800, backBufferHeight = 600;
  bool hasDepthBuffer = true;
  // What GetFrontBufferData copies: pixel (x, y) of the screen in B, G, R, A.
  std::vector<unsigned char> frontBuffer;  // width * height * 4
  UINT frontWidth = 0, frontHeight = 0;

  // ---- Bookkeeping for the recording objects ------------------------------
  std::string nextName(const char* kind);
  void noteCreated(RecordingObject* object);
  void noteDestroyed(RecordingObject* object);
  void record(std::string text) { calls.push_back(std::move(text)); }
  bool refuses(const char* operation) const { return refuse.count(operation) != 0; }

  // ---- IDirect3DDevice9 ----------------------------------------------------
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                        IDirect3DTexture9** ppTexture, HANDLE*) override;
  HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*) override;
  HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DCubeTexture9** ppCubeTexture, HANDLE*) override;
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) override;
  HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) override;
  HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                    DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                    HANDLE*) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* source, IDirect3DSurface9* destination) override;
  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* destination) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, HANDLE*) override;
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
  // The renderer makes no queries; none are offered.
  HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override { return D3DERR_NOTAVAILABLE; }
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                DWORD Stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* v) override;
  HRESULT GetViewport(D3DVIEWPORT9* v) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                               UINT NumVertices, UINT startIndex, UINT primCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                  IDirect3DVertexDeclaration9** ppDecl) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
  HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                          UINT Stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
  HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
  HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;

 private:
  void makeOwnSurfaces();
  void dropOwnSurfaces();
  std::map<std::string, RecordingObject*> objects;
  IDirect3DSurface9* backBuffer = nullptr;
  IDirect3DSurface9* depthBuffer = nullptr;
  int resets = 0;
  int counter = 0;
  float constants[2][256][4] = {};
};

// A constant table declaring the given names, which logs its writes into the
// device's calls as "SetVector(name,table,constant,x,y,z,w)" and
// "SetMatrix(name,table,constant,m00,...,m33)".
class RecordingConstantTable : public ID3DXConstantTable {
 public:
  RecordingConstantTable(RecordingDevice& owner, std::string tableName, std::set<std::string> constantNames);
  ULONG AddRef() override { return ++references; }
  ULONG Release() override;
  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override;
  HRESULT GetConstantDesc(D3DXHANDLE, D3DXCONSTANT_DESC*, UINT* pCount) override;
  UINT GetSamplerIndex(D3DXHANDLE) override { return static_cast<UINT>(-1); }
  D3DXHANDLE GetConstant(D3DXHANDLE, UINT index) override;
  D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR constantName) override;
  HRESULT SetFloat(LPDIRECT3DDEVICE9, D3DXHANDLE, FLOAT) override;
  HRESULT SetFloatArray(LPDIRECT3DDEVICE9, D3DXHANDLE, const FLOAT*, UINT) override;
  HRESULT SetVector(LPDIRECT3DDEVICE9 target, D3DXHANDLE constant, const D3DXVECTOR4* v) override;
  HRESULT SetVectorArray(LPDIRECT3DDEVICE9, D3DXHANDLE, const D3DXVECTOR4*, UINT) override;
  HRESULT SetMatrix(LPDIRECT3DDEVICE9 target, D3DXHANDLE constant, const D3DXMATRIX* m) override;
  HRESULT SetMatrixTranspose(LPDIRECT3DDEVICE9, D3DXHANDLE, const D3DXMATRIX*) override;

  RecordingDevice& device;
  const std::string name;
  std::set<std::string> constants;
  ULONG references = 1;
  bool* destroyed = nullptr;  // set true when the last reference goes
};
