// The Direct3D 9 object interfaces, as abstract classes with Direct3D 9's
// method names and argument orders.
//
// Only the methods this program calls (and a few close companions that the
// tests and the shader constant tables use) are declared; each is pure
// virtual, so a recording device for tests implements exactly this set.
// Objects are reference counted: every Create*/Get* that hands out an object
// adds a reference, Release drops one, and the last Release frees it.
#pragma once

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/d3d9_types.h"

struct IDirect3DDevice9;
// The texture interfaces return surfaces before the surface interface is defined; a pointer needs
// only the name.
struct IDirect3DSurface9;

struct IUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected, so delete through an interface pointer does not compile and callers have to use
  // Release.
  virtual ~IUnknown() = default;
};

// Shared by textures, surfaces and buffers; shaders, declarations and queries derive from IUnknown
// directly and have no resource type.
struct IDirect3DResource9 : IUnknown {
  virtual D3DRESOURCETYPE GetType() = 0;
};

// The common base lets SetTexture take 2D, cube and volume textures through one parameter.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
  virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // The surface comes with its own reference, so the caller releases it separately from the
  // texture.
  virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
  // A null pRect locks the whole level. Step from row to row by the returned pitch: 16 texels of
  // A8R8G8B8 give 64 bytes when tightly packed, while a DXT1 row of four 8-byte blocks gives 32
  // and covers four texel rows.
  virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect(UINT Level) = 0;
};

struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // Each face has its own mip chain, so both face and level are needed to pick a surface.
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                    IDirect3DSurface9** ppCubeMapSurface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                           DWORD Flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
};

struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9 {
  virtual HRESULT GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) = 0;
  // Slice z, row y starts at z * SlicePitch + y * RowPitch. With a tightly packed 8x4x2 level of
  // 4-byte texels the pitches are 128 and 32, so row 1 of slice 1 starts at byte 160.
  virtual HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) = 0;
  virtual HRESULT UnlockBox(UINT Level) = 0;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Takes no level, unlike the texture's LockRect, because a surface is a single image.
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
  // Offset and size are in bytes, and both 0 lock the whole buffer. The returned pointer is
  // already at the offset: vertex 10 of a 24-byte stride is locked with offset 240.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
  // Also in bytes, not indices: index 6 of a 16-bit buffer is at offset 12.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

struct IDirect3DVertexDeclaration9 : IUnknown {
  // Copies the elements, end marker included; with a null pElement only the
  // count is returned.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
};

struct IDirect3DVertexShader9 : IUnknown {
  // The blob the shader was created from (platform/d3d9/shader_blob.h).
  virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

struct IDirect3DPixelShader9 : IUnknown {
  virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

// An event query: Issue(D3DISSUE_END) marks the commands so far; GetData
// gives S_FALSE until the device has finished them, then S_OK (and TRUE in
// a BOOL when pData has room). D3DGETDATA_FLUSH sends pending commands to
// the device first, so polling ends.
struct IDirect3DQuery9 : IUnknown {
  virtual D3DQUERYTYPE GetType() = 0;
  virtual DWORD GetDataSize() = 0;
  virtual HRESULT Issue(DWORD dwIssueFlags) = 0;
  virtual HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) = 0;
};

struct IDirect3DDevice9 : IUnknown {
  virtual HRESULT GetDeviceCaps(D3DCAPS9* pCaps) = 0;
  // Release default-pool objects first, and set every needed state again afterwards, since a
  // successful Reset returns them to their defaults.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const RGNDATA* pDirtyRegion) = 0;

  // Levels 0 asks for the full chain down to 1x1; the longer side decides its length, so 256x64
  // has 9 levels.
  virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                      D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                      HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
  // Format gives the index width, 16 or 32 bits, which fixes how many bytes the draws read per
  // index.
  virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                            D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                            BOOL Discard, IDirect3DSurface9** ppSurface,
                                            HANDLE* pSharedHandle) = 0;
  // Copies a render target into a system-memory surface of its size and format.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
  // Reads the last presented picture; a frame still being drawn has to be read with
  // GetRenderTargetData.
  virtual HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
  // Resets the viewport to the whole target, so a smaller viewport must be set after this call.
  virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
  // Adds a reference to the target; one still held on a default-pool surface makes Reset fail.
  virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
  // Null detaches the depth buffer.
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;
  // With a null ppQuery, only whether the type is supported.
  virtual HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Count 0 with null pRects clears the whole viewport, not the whole target, so set the viewport
  // first.
  virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD Stencil) = 0;
  // Feeds the fixed-function vertex stage; a vertex shader gets its matrices through its constants
  // instead.
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
  // Every state travels as a DWORD, so a float state is passed by its bits: 1.0f as 0x3F800000.
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
  virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  // Filtering and addressing belong to the sampler, not to the texture, so they stay in force when
  // another texture is bound.
  virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;

  // Counts primitives, not vertices: 12 triangles read 36 vertices as a list but 14 as a strip.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
  // BaseVertexIndex is added to each index read, so index 3 with base 100 fetches vertex 103.
  // MinVertexIndex and NumVertices describe the index range before that addition.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                       UINT NumVertices, UINT startIndex, UINT primCount) = 0;
  // In Direct3D 9 this leaves stream 0 unset, so call SetStreamSource again before the next
  // buffered draw.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;

  // No count is passed; the end marker is what ends the array.
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
  // Takes the place of the current vertex declaration, as SetVertexDeclaration takes the place of
  // the FVF; the later call wins.
  virtual HRESULT SetFVF(DWORD FVF) = 0;
  virtual HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) = 0;
  // Null returns the vertex stage to fixed function and leaves the pixel stage as it is.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
  // Counts registers of four floats: start 4 with count 4 reads 16 floats into registers 4 to 7,
  // enough for one matrix.
  virtual HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                           UINT Vector4fCount) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
  // Offset and stride are in bytes; the stride must match the vertex layout set by the declaration
  // or FVF.
  virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                  UINT Stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
  virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
  // Writes the pixel stage's own register file, so a value both stages use has to be set twice.
  virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                          UINT Vector4fCount) = 0;
  virtual HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
};

struct IDirect3D9 : IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
  // When this fails, d3d9DeviceFailureText gives the reason in words if it is known.
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};
