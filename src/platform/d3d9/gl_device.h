// The OpenGL implementation of IDirect3DDevice9.
//
// What it implements: one swap chain (a back buffer of the present
// parameters' size and format with its automatic depth buffer, copied to
// the window by Present), Reset, one render target and one depth-stencil
// surface at a time, the viewport, clears, World/View/Projection and
// texture transforms, every render state of the pipeline it draws (depth,
// stencil, blending, culling, fill mode, colour write masks, depth bias and
// slope-scaled bias, alpha test, texture factor), 16 samplers, 8
// fixed-function texture stages, 16 vertex streams with declarations or FVF
// codes, index buffers, vertex and pixel shaders from shader blobs with
// their float constant files, draws from buffers and from user memory,
// event queries, and reading back render targets and the front buffer.
//
// What it refuses: multisampling (D3DERR_NOTAVAILABLE), render targets
// other than 0, depth-stencil textures, volume render targets, vertex
// texture samplers (the shader compilers refuse them), the managed pool
// for plain surfaces, query types other than events.
//
// Where it departs from Direct3D 9 on purpose:
//  - Releasing the device before its children frees it at once: the
//    children stay valid objects that have lost their OpenGL storage.
//  - No multisampling, and no scissor test (neither SetScissorRect nor its
//    render state is offered).
//  - Lighting, fog and user clip planes are not emulated (see d3d9.h).
//
// State rules: the Direct3D state lives in the members below and is
// brought into OpenGL lazily before each clear or draw; GlStateCache
// (gl_state_cache.h) says what OpenGL holds and which parts are stale.
// Every refused call goes through invalidCall (diagnostics.h) with its
// reason.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/fixed_function.h"
#include "platform/d3d9/gl_resources.h"
#include "platform/d3d9/gl_state_cache.h"
#include "platform/d3d9/present_program.h"
#include "platform/d3d9/ref_counted.h"
#include "platform/d3d9/fence_twins.h"

struct SDL_Window;

namespace d3d9gl {

constexpr int kMaxStreams = 16;
constexpr int kSamplerStateCount = 14;
constexpr int kStageStateCount = 33;
constexpr UINT kMaxStride = 2048;  // OpenGL's least maximum vertex stride

// The capabilities every device of this layer has.
void fillCaps(D3DCAPS9& caps);

class GlDevice final : public RefCounted<IDirect3DDevice9> {
 public:
  // Null (with the reason in result) when the window has no SDL window, no
  // OpenGL 4.5 core context can be made on it, or the back buffer cannot
  // be made (D3DERR_OUTOFVIDEOMEMORY).
  static GlDevice* create(HWND window, D3DPRESENT_PARAMETERS& parameters, HRESULT& result);

  // -- IDirect3DDevice9 --
  HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const RGNDATA* pDirtyRegion) override;
  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                        IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                              HANDLE* pSharedHandle) override;
  HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                    DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                    HANDLE* pSharedHandle) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
  HRESULT GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
  HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
  HRESULT CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                DWORD Stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                               UINT NumVertices, UINT startIndex, UINT primCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                          UINT VertexStreamZeroStride) override;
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

  // -- for the resources --
  bool makeCurrent();
  // Whether new DXT textures are kept decoded (d3d9SetBlockTextureStorage).
  bool decodesBlockTextures() const;
  void registerChild(DeviceChild* child);
  void unregisterChild(DeviceChild* child);

  // -- for the event queries (gl_queries.cpp) --
  // A fence after everything issued so far, and its serial; null when
  // OpenGL makes none. Its never-polled twin stays with the device
  // (fence_twins.h).
  GLsync makeFence(std::uint64_t& serial);
  // The fence of this serial was seen signalled.
  void fenceSignalled(std::uint64_t serial);

 private:
  GlDevice() = default;
  ~GlDevice() override;

  // The driver renders in software, decoding compressed texels at every
  // fetch (Mesa's llvmpipe and softpipe).
  bool softwareRenderer_ = false;

  struct Stream {
    Ref<GlVertexBuffer> buffer;
    UINT offset = 0;
    UINT stride = 0;
  };
  struct ConstantFile {
    float* values;
    int registers;
    GLuint buffer = 0;
    int dirtyFirst = 0, dirtyEnd = 0;  // registers [first, end) to upload
  };

  // D3DERR_NOTAVAILABLE without an OpenGL 4.5 core context,
  // D3DERR_OUTOFVIDEOMEMORY when the swap chain cannot be made.
  HRESULT initialize(HWND window, D3DPRESENT_PARAMETERS& parameters);
  // False when the back buffer or its depth buffer cannot be made at the
  // parameters' size (past the surface limits, or out of memory); the old
  // swap chain then stays.
  bool createSwapChain(D3DPRESENT_PARAMETERS& parameters);
  // Reads (and so clears) OpenGL's error flag: whether it said out of memory.
  bool ranOutOfMemory();
  // Whether the frame may go to the window, whose size from its events
  // comes back; false while it is larger than the device can
  // hold or its framebuffer could not be sized again.
  bool windowFramebufferUsable(int& width, int& height);
  // False when the driver could not size the window's framebuffer; it is
  // asked only when the size changed or the framebuffer was lost.
  bool windowFramebufferSized(int width, int height);
  // Whether the front texture is at the back buffer's size and format,
  // made anew when they changed; false when it cannot be made.
  bool frontMatchesBackBuffer();
  // Direct3D's defaults for every state; the bindings are the swap chain's.
  void resetStates();
  // Drops every reference the device state holds (targets, textures,
  // streams, indices, declaration, shaders).
  void releaseBindings();
  void setDefaultViewport(const GlSurface& target);

  // Brings OpenGL in line with the device state before a clear or draw.
  bool prepareFramebuffer();
  HRESULT prepareDraw(const GlVertexDeclaration*& declaration);
  void applyRenderStates();
  void applyTextures();
  void applySamplers();
  void applyPrograms(const GlVertexDeclaration& declaration);
  void applyVertexInput(const GlVertexDeclaration& declaration);
  void applyConstants();
  void applyDeviceStateBlock();
  GLuint fixedProgram(GLenum stage, const std::string& key, const std::function<std::string()>& source);
  FixedPixelKey fixedPixelKey() const;
  HRESULT draw(D3DPRIMITIVETYPE type, UINT primitives, bool indexed, INT baseVertex, UINT start);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  D3DPRESENT_PARAMETERS parameters_{};

  // The swap chain: back buffer, its automatic depth buffer, and the last
  // presented frame. Present hands the back buffer's texture to the front
  // and takes the front's as the new back buffer (the swap effect is
  // discard), so no frame is copied.
  Ref<GlSurface> backBuffer_;
  Ref<GlSurface> autoDepth_;
  std::unique_ptr<TextureStorage> front_;
  // The window framebuffer's size at the last present that had the driver
  // size it; the probe runs again only when the size differs.
  int probedWidth_ = -1, probedHeight_ = -1;
  GLuint probeTexture_ = 0, probeFramebuffer_ = 0;
  // The driver may have failed to give the window's own framebuffer its
  // size (it ran out of memory, or the window was too large): nothing may
  // be shown until it has sized it anew, which binding the context to this
  // hidden window and back brings about.
  bool windowFramebufferLost_ = false;
  SDL_Window* rebindWindow_ = nullptr;

  // Device state, with Direct3D 9's values.
  DWORD renderStates_[kD3DRenderStateCount] = {};
  DWORD samplerStates_[kMaxSamplers][kSamplerStateCount] = {};
  DWORD stageStates_[kFixedStages][kStageStateCount] = {};
  D3DMATRIX world_{}, view_{}, projection_{};
  D3DMATRIX textureTransforms_[8]{};
  D3DVIEWPORT9 viewport_{};
  Ref<GlSurface> renderTarget_;
  Ref<GlSurface> depthStencil_;
  Ref<IDirect3DBaseTexture9> textures_[kMaxSamplers];
  Ref<GlVertexDeclaration> declaration_;
  Ref<GlVertexShader> vertexShader_;
  Ref<GlPixelShader> pixelShader_;
  Stream streams_[kMaxStreams];
  Ref<GlIndexBuffer> indices_;
  float vertexConstants_[256 * 4] = {};
  float pixelConstants_[224 * 4] = {};
  ConstantFile vertexFile_{vertexConstants_, 256};
  ConstantFile pixelFile_{pixelConstants_, 224};
  bool inScene_ = false;

  // What OpenGL currently holds of that state, and the device's own OpenGL
  // objects.
  GlStateCache gl_;
  GLintptr userBufferOffset_ = 0;  // where DrawPrimitiveUP writes next
  GLuint framebuffer_ = 0;
  GLuint presentFramebuffer_ = 0;  // for a blit to a window of another size
  PresentProgram presentProgram_;  // for one of the back buffer's size
  GLuint vertexArray_ = 0;
  GLuint pipeline_ = 0;
  GLuint samplers_[kMaxSamplers] = {};
  GLuint fixedBlockBuffer_ = 0;
  GLuint deviceBlockBuffer_ = 0;
  GLuint userBuffer_ = 0;
  UINT userBufferSize_ = 0;
  std::map<DWORD, Ref<GlVertexDeclaration>> fvfDeclarations_;
  std::map<std::string, GLuint> fixedPrograms_;
  FenceTwins fenceTwins_{[](GLsync fence) { glDeleteSync(fence); }};
  DeviceChild* children_ = nullptr;
};

}  // namespace d3d9gl
