// Device state: defaults, render targets, viewport, transforms, render,
// sampler and texture stage states, bindings and shader constants.
#include <cstring>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/dword_float.h"
#include "platform/d3d9/gl_device.h"

namespace d3d9gl {
namespace {

D3DMATRIX identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Returns a pointer into the device's own matrices, so SetTransform writes and GetTransform reads
// through the same mapping. Texture matrices are indexed by distance from D3DTS_TEXTURE0, so
// D3DTS_TEXTURE3 gives textures[3]. Other values give null, which callers report as out of range;
// that includes world matrices beyond the first.
D3DMATRIX* transformSlot(D3DTRANSFORMSTATETYPE state, D3DMATRIX& world, D3DMATRIX& view, D3DMATRIX& projection,
                         D3DMATRIX* textures) {
  if (state == D3DTS_WORLD) return &world;
  if (state == D3DTS_VIEW) return &view;
  if (state == D3DTS_PROJECTION) return &projection;
  if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return &textures[state - D3DTS_TEXTURE0];
  return nullptr;
}

}  // namespace

// Puts the tracked state back to its defaults in three steps: fill the state arrays, rebind the
// default targets, then mark everything changed. Each array is zeroed first, so the assignments
// below list just the entries whose default is not zero.
void GlDevice::resetStates() {
  DWORD* rs = renderStates_;
  // The size is taken from the array member; sizeof rs would be the size of a pointer and clear
  // only the first few bytes.
  std::memset(renderStates_, 0, sizeof renderStates_);
  // The depth test starts on only when the device has an automatic depth buffer, the same one
  // bound as depthStencil_ further down.
  rs[D3DRS_ZENABLE] = autoDepth_ ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Direct3D passes float-valued states as the bits of the float in a DWORD, so these are stored
  // through floatToDword; a plain 1 here would read back as a tiny denormal instead of 1.0.
  rs[D3DRS_FOGEND] = floatToDword(1.0f);
  rs[D3DRS_FOGDENSITY] = floatToDword(1.0f);
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = 1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = 2;
  rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = floatToDword(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = floatToDword(64.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
      rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
  rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;

  for (int s = 0; s < kMaxSamplers; ++s) {
    DWORD* ss = samplerStates_[s];
    std::memset(ss, 0, sizeof samplerStates_[s]);
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
  for (int t = 0; t < kFixedStages; ++t) {
    DWORD* ts = stageStates_[t];
    std::memset(ts, 0, sizeof stageStates_[t]);
    // Only stage 0 is active: its colour is texture times current, its alpha the texture's alone.
    // Stage 1 is disabled, which ends the cascade, so the arguments set for later stages matter
    // only once an application enables them.
    ts[D3DTSS_COLOROP] = t == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = t == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // By default stage t reads texture coordinate set t.
    ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(t);
  }
  world_ = view_ = projection_ = identity();
  for (auto& m : textureTransforms_) m = identity();

  // Old bindings go first; the back buffer and automatic depth buffer are bound after this call,
  // so they are the targets in force on return.
  releaseBindings();
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  std::memset(vertexConstants_, 0, sizeof vertexConstants_);
  std::memset(pixelConstants_, 0, sizeof pixelConstants_);
  // The memset above bypassed setConstants, which normally records changes, so both register files
  // are marked changed from the first register to the last by hand.
  vertexFile_.dirtyFirst = 0;
  vertexFile_.dirtyEnd = vertexFile_.registers;
  pixelFile_.dirtyFirst = 0;
  pixelFile_.dirtyEnd = pixelFile_.registers;
  inScene_ = false;
  // Takes its size from renderTarget_, so it must follow the rebinding of the back buffer above.
  setDefaultViewport(*renderTarget_);
  gl_.invalidate(GlStateCache::kAll);
}

// Covers the whole target with the full 0 to 1 depth range: a 640x480 target gives X 0, Y 0, Width
// 640, Height 480. The size comes from the argument, so callers pass the surface they have just
// bound.
void GlDevice::setDefaultViewport(const GlSurface& target) {
  viewport_ = D3DVIEWPORT9{0, 0, target.width(), target.height(), 0.0f, 1.0f};
  gl_.invalidate(GlStateCache::kDeviceBlock | GlStateCache::kFixedBlock);
}

// -- Scenes and targets ------------------------------------------------------

HRESULT GlDevice::BeginScene() {
  // Scenes don't nest: a second BeginScene before EndScene fails and leaves the first scene open.
  if (inScene_) return invalidCall(Invalid::SceneOrder);
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!inScene_) return invalidCall(Invalid::SceneOrder);
  inScene_ = false;
  return D3D_OK;
}

// Only target 0 exists here. All checks come before the first assignment, so a refused call leaves
// the old target and viewport in place.
HRESULT GlDevice::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  auto* surface = dynamic_cast<GlSurface*>(pRenderTarget);
  if (RenderTargetIndex != 0) return invalidCall(Invalid::OutOfRange);
  // The cast above also gives null for a null argument, so the argument itself is tested first to
  // tell "no surface" from "not one of ours". Target 0 can't be unbound.
  if (pRenderTarget == nullptr) return invalidCall(Invalid::NullPointer);
  // ownerDevice() rather than device(), because a texture's level surface finds its device through
  // the texture that owns it.
  if (surface == nullptr || surface->ownerDevice() != this) return invalidCall(Invalid::ForeignObject);
  if (!surface->isRenderTarget() || surface->texture() == 0) return invalidCall(Invalid::WrongKind);
  renderTarget_ = surface;
  gl_.invalidate(GlStateCache::kFramebuffer);
  // Every successful call resets the viewport, even when the same surface is bound again, so a
  // custom viewport has to be set after the target.
  setDefaultViewport(*surface);
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  if (ppRenderTarget == nullptr) return invalidCall(Invalid::NullPointer);
  *ppRenderTarget = nullptr;
  // The output is already null at this point, so a caller that ignores the error doesn't keep a
  // stale pointer.
  if (RenderTargetIndex != 0) return D3DERR_NOTFOUND;
  *ppRenderTarget = renderTarget_.get();
  // The caller receives a reference of its own and must release it.
  renderTarget_->AddRef();
  return D3D_OK;
}

// Null is allowed and unbinds the depth buffer. Unlike SetRenderTarget, this leaves the viewport
// alone.
HRESULT GlDevice::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  auto* surface = dynamic_cast<GlSurface*>(pNewZStencil);
  if (pNewZStencil != nullptr && (surface == nullptr || surface->device() != this))
    return invalidCall(Invalid::ForeignObject);
  // Reading surface is fine here: a non-null argument whose cast failed has already returned
  // above.
  if (pNewZStencil != nullptr && surface->kind() != GlSurface::Kind::DepthStencil)
    return invalidCall(Invalid::WrongKind);
  depthStencil_ = surface;
  gl_.invalidate(GlStateCache::kFramebuffer);
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  if (ppZStencilSurface == nullptr) return invalidCall(Invalid::NullPointer);
  *ppZStencilSurface = depthStencil_.get();
  // With nothing bound the caller gets null as well as the error code.
  if (!depthStencil_) return D3DERR_NOTFOUND;
  depthStencil_->AddRef();
  return D3D_OK;
}

// Checks the request, binds the framebuffer, collects the clear bits and values, then issues one
// glClear per rectangle, cut to the viewport. Depth or stencil flags without a matching buffer
// fail the whole call, before any colour is cleared.
HRESULT GlDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD Stencil) {
  if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_)
    return invalidCall(Invalid::NoDepthBuffer);
  // The test above has already returned when a stencil clear has no surface bound, so
  // depthStencil_ is not null here.
  if ((Flags & D3DCLEAR_STENCIL) && !depthStencil_->gl().stencil) return invalidCall(Invalid::NoDepthBuffer);
  if (Count > 0 && pRects == nullptr) return invalidCall(Invalid::NullPointer);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  if (!prepareFramebuffer()) return invalidCall(Invalid::OpenGLFailed);
  GLbitfield bits = 0;
  if (Flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    // glClear obeys the write masks, so a mask left by an earlier draw would keep channels from
    // being cleared. The depth and stencil branches open their masks for the same reason.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // D3DCOLOR packs alpha, red, green and blue from the top byte down: 0x80FF4000 becomes red
    // 1.0, green about 0.25, blue 0 and alpha about 0.5.
    glClearColor(((Color >> 16) & 0xFF) / 255.0f, ((Color >> 8) & 0xFF) / 255.0f, (Color & 0xFF) / 255.0f,
                 ((Color >> 24) & 0xFF) / 255.0f);
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    bits |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepthf(Z < 0.0f ? 0.0f : Z > 1.0f ? 1.0f : Z);
  }
  if (Flags & D3DCLEAR_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    // Only the low eight bits count, matching the mask above: 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(Stencil & 0xFF));
  }
  // The masks above are OpenGL state the apply step owns.
  gl_.invalidate(GlStateCache::kRenderStates);
  // Flags that name no buffer succeed without clearing anything.
  if (bits == 0) return D3D_OK;
  // Clears reach only the viewport, and of it only the rectangles given.
  LONG vx1 = static_cast<LONG>(viewport_.X), vy1 = static_cast<LONG>(viewport_.Y);
  // Right and bottom edges are exclusive, as in D3DRECT, so the whole viewport can stand in for a
  // missing rectangle list.
  LONG vx2 = vx1 + static_cast<LONG>(viewport_.Width), vy2 = vy1 + static_cast<LONG>(viewport_.Height);
  D3DRECT whole{vx1, vy1, vx2, vy2};
  const D3DRECT* rects = Count > 0 ? pRects : &whole;
  DWORD n = Count > 0 ? Count : 1;
  // glClear ignores the OpenGL viewport but obeys the scissor box, so the box does the limiting.
  glEnable(GL_SCISSOR_TEST);
  for (DWORD i = 0; i < n; ++i) {
    // Intersects the rectangle with the viewport. With a viewport spanning (100,100) to (300,200),
    // the rectangle (50,150) to (250,400) becomes (100,150) to (250,200), a scissor box 150 wide
    // and 50 high.
    LONG x1 = std::max(rects[i].x1, vx1), y1 = std::max(rects[i].y1, vy1);
    LONG x2 = std::min(rects[i].x2, vx2), y2 = std::min(rects[i].y2, vy2);
    // Rectangles that are empty or lie outside the viewport are skipped; glScissor rejects
    // negative sizes and would leave the previous box in force for the clear.
    if (x2 <= x1 || y2 <= y1) continue;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(bits);
  }
  glDisable(GL_SCISSOR_TEST);
  return D3D_OK;
}

// -- Viewport and transforms -------------------------------------------------

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* pViewport) {
  if (pViewport == nullptr) return invalidCall(Invalid::NullPointer);
  const D3DVIEWPORT9& v = *pViewport;
  // The sums are made in 64 bits, since X 0xFFFFFFFF plus Width 2 would wrap to 1 in 32 bits and
  // pass. The depth tests are written as negated ranges so that NaN fails them too. MinZ may be
  // greater than MaxZ.
  if (static_cast<ULONGLONG>(v.X) + v.Width > renderTarget_->width() ||
      static_cast<ULONGLONG>(v.Y) + v.Height > renderTarget_->height() || !(v.MinZ >= 0.0f && v.MinZ <= 1.0f) ||
      !(v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
    return invalidCall(Invalid::OutOfRange);
  viewport_ = v;
  gl_.invalidate(GlStateCache::kDeviceBlock | GlStateCache::kFixedBlock);
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* pViewport) {
  if (pViewport == nullptr) return invalidCall(Invalid::NullPointer);
  *pViewport = viewport_;
  return D3D_OK;
}

// The slot is checked before the pointer, so an unknown state is reported as out of range even
// when the matrix is null too.
HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  D3DMATRIX* slot = transformSlot(State, world_, view_, projection_, textureTransforms_);
  if (slot == nullptr) return invalidCall(Invalid::OutOfRange);
  if (pMatrix == nullptr) return invalidCall(Invalid::NullPointer);
  *slot = *pMatrix;
  gl_.invalidate(GlStateCache::kFixedBlock);
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  D3DMATRIX* slot = transformSlot(State, world_, view_, projection_, textureTransforms_);
  if (slot == nullptr) return invalidCall(Invalid::OutOfRange);
  if (pMatrix == nullptr) return invalidCall(Invalid::NullPointer);
  *pMatrix = *slot;
  return D3D_OK;
}

// -- States ------------------------------------------------------------------

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  // Only the index is checked; the value is stored as given, and GetRenderState returns it
  // unchanged.
  if (State >= kD3DRenderStateCount) return invalidCall(Invalid::OutOfRange);
  renderStates_[State] = Value;
  gl_.invalidate(GlStateCache::kRenderStates);
  // Some states feed other cached blocks besides the render states, and the marks add up:
  // D3DRS_ALPHAREF marks kRenderStates and kFixedBlock, while D3DRS_ALPHAFUNC marks kRenderStates
  // and kFixedPixelProgram. A state that gains such a use needs a line here.
  if (State == D3DRS_DEPTHBIAS) gl_.invalidate(GlStateCache::kDeviceBlock);
  if (State == D3DRS_TEXTUREFACTOR || State == D3DRS_ALPHAREF) gl_.invalidate(GlStateCache::kFixedBlock);
  if (State == D3DRS_ALPHATESTENABLE || State == D3DRS_ALPHAFUNC || State == D3DRS_SPECULARENABLE)
    gl_.invalidate(GlStateCache::kFixedPixelProgram);
  return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  if (State >= kD3DRenderStateCount) return invalidCall(Invalid::OutOfRange);
  if (pValue == nullptr) return invalidCall(Invalid::NullPointer);
  *pValue = renderStates_[State];
  return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  // Sampler state types start at 1, so entry 0 of each row is never set through here.
  if (Sampler >= kMaxSamplers || Type == 0 || Type >= kSamplerStateCount)
    return invalidCall(Invalid::OutOfRange);
  samplerStates_[Sampler][Type] = Value;
  // Only the changed sampler is marked; the others keep their cached state.
  gl_.invalidateSampler(static_cast<int>(Sampler));
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  if (Stage >= kFixedStages || Type == 0 || Type >= kStageStateCount) return invalidCall(Invalid::OutOfRange);
  stageStates_[Stage][Type] = Value;
  // The stage constant marks the fixed block in addition to the fixed pixel program, which every
  // stage state marks.
  if (Type == D3DTSS_CONSTANT) gl_.invalidate(GlStateCache::kFixedBlock);
  gl_.invalidate(GlStateCache::kFixedPixelProgram);
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  if (Stage >= kMaxSamplers) return invalidCall(Invalid::OutOfRange);
  // A null texture is valid and empties the stage; only a non-null one must belong to this device.
  if (pTexture != nullptr && (textureBase(pTexture) == nullptr || textureBase(pTexture)->device() != this))
    return invalidCall(Invalid::ForeignObject);
  // Has to run before the assignment, as it compares with the old binding. Setting the same
  // texture again marks nothing, and neither do samplers beyond the fixed-function stages.
  if (Stage < kFixedStages && textures_[Stage].get() != pTexture)
    gl_.invalidate(GlStateCache::kFixedPixelProgram);
  textures_[Stage] = pTexture;
  return D3D_OK;
}

// -- Vertex input and shaders ------------------------------------------------

HRESULT GlDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  auto* declaration = dynamic_cast<GlVertexDeclaration*>(pDecl);
  // Declarations are not device children, so only their type can be checked, not their device.
  if (pDecl != nullptr && declaration == nullptr) return invalidCall(Invalid::ForeignObject);
  declaration_ = declaration;
  return D3D_OK;
}

// Builds a declaration on the first use of an FVF code and keeps it, so later calls with that code
// bind the same object. A code that can't be converted is not cached, and the current declaration
// stays bound.
HRESULT GlDevice::SetFVF(DWORD FVF) {
  auto found = fvfDeclarations_.find(FVF);
  if (found == fvfDeclarations_.end()) {
    Ref<GlVertexDeclaration> declaration;
    declaration.adopt(GlVertexDeclaration::fromFvf(FVF));
    if (!declaration) return invalidCall(Invalid::UnknownValue);
    found = fvfDeclarations_.emplace(FVF, declaration).first;
  }
  declaration_ = found->second;
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                  UINT Stride) {
  auto* buffer = dynamic_cast<GlVertexBuffer*>(pStreamData);
  if (StreamNumber >= kMaxStreams || Stride > kMaxStride) return invalidCall(Invalid::OutOfRange);
  // A null buffer detaches the stream; offset and stride are stored in either case.
  if (pStreamData != nullptr && (buffer == nullptr || buffer->device() != this))
    return invalidCall(Invalid::ForeignObject);
  streams_[StreamNumber].buffer = buffer;
  streams_[StreamNumber].offset = OffsetInBytes;
  streams_[StreamNumber].stride = Stride;
  gl_.invalidate(GlStateCache::kStreams);
  return D3D_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  auto* buffer = dynamic_cast<GlIndexBuffer*>(pIndexData);
  // Null unbinds the index buffer.
  if (pIndexData != nullptr && (buffer == nullptr || buffer->device() != this))
    return invalidCall(Invalid::ForeignObject);
  indices_ = buffer;
  gl_.invalidate(GlStateCache::kStreams);
  return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(IDirect3DVertexShader9* pShader) {
  auto* shader = dynamic_cast<GlVertexShader*>(pShader);
  // Null is accepted and leaves no vertex shader bound; SetPixelShader treats null the same way.
  if (pShader != nullptr && (shader == nullptr || shader->device() != this))
    return invalidCall(Invalid::ForeignObject);
  vertexShader_ = shader;
  return D3D_OK;
}

HRESULT GlDevice::SetPixelShader(IDirect3DPixelShader9* pShader) {
  auto* shader = dynamic_cast<GlPixelShader*>(pShader);
  if (pShader != nullptr && (shader == nullptr || shader->device() != this))
    return invalidCall(Invalid::ForeignObject);
  pixelShader_ = shader;
  return D3D_OK;
}

namespace {

// Shared by both shader stages: copies whole four-float registers into the CPU copy and widens the
// half-open range [dirtyFirst, dirtyEnd) of changed registers. Nothing is sent to OpenGL here.
HRESULT setConstants(float* file, int registers, int& dirtyFirst, int& dirtyEnd, UINT start, const float* data,
                     UINT count) {
  if (data == nullptr) return invalidCall(Invalid::NullPointer);
  // Subtracting avoids the overflow of start + count: start 2 with count 0xFFFFFFFF would wrap to
  // 1 and pass. With 256 registers, start 250 allows a count of 6 but not 7.
  if (start > static_cast<UINT>(registers) || count > static_cast<UINT>(registers) - start)
    return invalidCall(Invalid::OutOfRange);
  // Returning here keeps an empty write from moving the changed range.
  if (count == 0) return D3D_OK;
  std::memcpy(file + start * 4, data, count * 4 * sizeof(float));
  int first = static_cast<int>(start), end = static_cast<int>(start + count);
  // first >= end means nothing is pending, so the new range replaces the old one instead of
  // merging with its leftover bounds.
  if (dirtyFirst >= dirtyEnd) {
    dirtyFirst = first;
    dirtyEnd = end;
  } else {
    // One range covers both writes, including any gap: [0,4) followed by [10,12) gives [0,12).
    dirtyFirst = std::min(dirtyFirst, first);
    dirtyEnd = std::max(dirtyEnd, end);
  }
  return D3D_OK;
}

// Applies the same bounds as setConstants but reads the CPU copy and leaves the changed range
// alone, so reading back needs no OpenGL call.
HRESULT getConstants(const float* file, int registers, UINT start, float* data, UINT count) {
  if (data == nullptr) return invalidCall(Invalid::NullPointer);
  if (start > static_cast<UINT>(registers) || count > static_cast<UINT>(registers) - start)
    return invalidCall(Invalid::OutOfRange);
  std::memcpy(data, file + start * 4, count * 4 * sizeof(float));
  return D3D_OK;
}

}  // namespace

HRESULT GlDevice::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) {
  return setConstants(vertexConstants_, vertexFile_.registers, vertexFile_.dirtyFirst, vertexFile_.dirtyEnd,
                      StartRegister, pConstantData, Vector4fCount);
}

HRESULT GlDevice::GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
  return getConstants(vertexConstants_, vertexFile_.registers, StartRegister, pConstantData, Vector4fCount);
}

HRESULT GlDevice::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) {
  return setConstants(pixelConstants_, pixelFile_.registers, pixelFile_.dirtyFirst, pixelFile_.dirtyEnd,
                      StartRegister, pConstantData, Vector4fCount);
}

HRESULT GlDevice::GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) {
  return getConstants(pixelConstants_, pixelFile_.registers, StartRegister, pConstantData, Vector4fCount);
}

}  // namespace d3d9gl
