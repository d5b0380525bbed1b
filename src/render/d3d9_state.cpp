// D3D9Backend's state setters: render targets, textures with their sampler
// settings, texture-stage combines, blending, depth test and write mask.
// Each compares with the current mirror and calls the device only on a
// difference.
#include <cassert>

#include "render/d3d9_backend.h"

// Looks in the surface list that createRenderTarget stored in images[0]: one entry for a 2D or
// depth target, six for a cube. The result is borrowed; the record keeps the reference, so callers
// must not release it.
IDirect3DSurface9* D3D9Backend::targetSurface(TextureHandle handle, int face) {
  TextureRecord* record = findTexture(handle);
  if (record == nullptr || !record->renderTarget) {
    assert(record != nullptr && "only render targets can be rendered into");
    return nullptr;
  }
  auto** surfaces = static_cast<IDirect3DSurface9**>(record->images[0]);
  if (surfaces == nullptr) return nullptr;  // not re-made after a reset
  if (record->kind != KIND_CUBE) return surfaces[0];
  assert(face >= 0 && face < 6);
  // The range is tested again because assert disappears under NDEBUG, and face 6 would read past
  // the list.
  return face >= 0 && face < 6 ? surfaces[face] : nullptr;
}

// Colour and depth are compared and set independently, so changing one leaves the other alone on
// the device.
void D3D9Backend::setRenderTarget(TextureHandle color, TextureHandle depth, int face) {
  // The face is part of the colour target's identity: going from face 2 to face 3 of one cube
  // keeps the handle but needs another surface.
  if (color != currentColorTarget || face != currentFace) {
    IDirect3DSurface9* surface = nullptr;
    if (color == FRAMEBUFFER) {
      surface = backBufferSurface;
    } else if (color != TEXTURE_NONE) {
      assert(!findTexture(color) || !findTexture(color)->isDepthTarget());
      surface = targetSurface(color, face);
    }
    device->SetRenderTarget(0, surface);
    currentColorTarget = color;
    currentFace = face;
  }
  if (depth != currentDepthTarget) {
    IDirect3DSurface9* surface = nullptr;
    if (depth == FRAMEBUFFER) {
      surface = depthStencilSurface;
    } else if (depth != TEXTURE_NONE) {
      // A depth target has a single surface, so the colour face does not apply.
      surface = targetSurface(depth, 0);
    }
    // A null surface detaches the depth buffer, which is how TEXTURE_NONE takes effect.
    device->SetDepthStencilSurface(surface);
    currentDepthTarget = depth;
  }
}

void D3D9Backend::resetRenderTarget() { setRenderTarget(FRAMEBUFFER, FRAMEBUFFER, 0); }

// Makes no device call. bindTexture and setTextureCombine act on the unit chosen here, so it has
// to be selected before them.
void D3D9Backend::setTextureUnit(int unit) {
  assert(unit >= 0 && unit < textureUnitCount);
  currentUnit = unit;
}

void D3D9Backend::bindTexture(TextureHandle handle) {
  int unit = currentUnit;
  // The mirror is kept per unit, so a handle bound on unit 0 is still sent to the device when unit
  // 1 asks for it.
  if (handle == currentTexture[unit]) return;
  TextureRecord* record = findTexture(handle);
  // A depth target has no texture to sample.
  assert(record == nullptr || !record->isDepthTarget());
  // The marker is not an interface pointer, so it has to be caught before the cast below; the unit
  // is left empty instead.
  if (record == nullptr || record->texture == kNoDeviceTexture) {
    device->SetTexture(unit, nullptr);
  } else {
    device->SetTexture(unit, static_cast<IDirect3DBaseTexture9*>(record->texture));
    auto address = [](bool clamp) -> DWORD { return clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP; };
    DWORD filter = record->nearest ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    // Direct3D 9 keeps sampler settings with the unit, not the texture, so they are written again
    // at each real bind. Changing a record's filter or clamp flags while it stays bound has no
    // effect, because of the early return above.
    device->SetSamplerState(unit, D3DSAMP_MIPFILTER, record->mipmapped ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    device->SetSamplerState(unit, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(unit, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(unit, D3DSAMP_ADDRESSU, address(record->clampU));
    device->SetSamplerState(unit, D3DSAMP_ADDRESSV, address(record->clampV));
    if (record->kind == KIND_VOLUME) {
      device->SetSamplerState(unit, D3DSAMP_ADDRESSW, address(record->clampW));
    }
  }
  currentTexture[unit] = handle;
}

namespace {

// One combine mode: the stage operation and its arguments 1, 2 and 0 (0 for
// an argument the mode leaves alone). op 0 leaves the stage alone.
struct StageCombine {
  // No D3DTOP code is 0 (D3DTOP_DISABLE is 1), so a zeroed struct can mean no change.
  DWORD op;
  DWORD arg1;
  DWORD arg2;
  DWORD arg0;
  // The flags are needed because 0 is itself a valid argument, D3DTA_DIFFUSE, and cannot mark an
  // unused one.
  bool hasArg2;
  bool hasArg0;
};

StageCombine stageCombine(int mode, bool alpha) {
  switch (mode) {
    case COMBINE_MODULATE:
      return {D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, 0, true, false};
    case COMBINE_DOT3:  // a dot product has no alpha form
      if (alpha) return {};
      return {D3DTOP_DOTPRODUCT3, D3DTA_CURRENT, D3DTA_TEXTURE, 0, true, false};
    case COMBINE_ADD:
      return {D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, 0, true, false};
    case COMBINE_TEXTURE:
      return {D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0, 0, false, false};
    case COMBINE_CURRENT:
      return {D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, 0, false, false};
    case COMBINE_LERP_BY_DIFFUSE:
      // D3DTOP_LERP gives arg0 * arg1 + (1 - arg0) * arg2. With diffuse 0.25, texture 0.8 and
      // current 0.4 the result is 0.2 + 0.3 = 0.5.
      return {D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_DIFFUSE, true, true};
    case COMBINE_LERP_BY_TEXTURE:
      return {D3DTOP_LERP, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, true, true};
    case COMBINE_BLEND_TEXTURE_ALPHA:
      return {D3DTOP_BLENDTEXTUREALPHA, D3DTA_CURRENT, D3DTA_TEXTURE, 0, true, false};
    default:
      return {};  // COMBINE_KEEP, 3 and anything else change nothing
  }
}

}  // namespace

// Arguments the mode does not use keep their old values on the stage; the chosen operation does
// not read them.
void D3D9Backend::setCombineSide(bool alpha, int mode) {
  StageCombine combine = stageCombine(mode, alpha);
  if (combine.op == 0) return;
  DWORD unit = static_cast<DWORD>(currentUnit);
  device->SetTextureStageState(unit, alpha ? D3DTSS_ALPHAOP : D3DTSS_COLOROP, combine.op);
  device->SetTextureStageState(unit, alpha ? D3DTSS_ALPHAARG1 : D3DTSS_COLORARG1, combine.arg1);
  if (combine.hasArg2) {
    device->SetTextureStageState(unit, alpha ? D3DTSS_ALPHAARG2 : D3DTSS_COLORARG2, combine.arg2);
  }
  if (combine.hasArg0) {
    device->SetTextureStageState(unit, alpha ? D3DTSS_ALPHAARG0 : D3DTSS_COLORARG0, combine.arg0);
  }
}

void D3D9Backend::setTextureCombine(int colorMode, int alphaMode) {
  int unit = currentUnit;
  if (colorMode == currentColorCombine[unit] && alphaMode == currentAlphaCombine[unit]) return;
  if (colorMode != currentColorCombine[unit]) setCombineSide(false, colorMode);
  if (alphaMode != currentAlphaCombine[unit]) setCombineSide(true, alphaMode);
  // The mirror takes the requested mode even when it wrote nothing. After COMBINE_MODULATE and
  // then COMBINE_KEEP the stage still modulates, and a new COMBINE_MODULATE is written once more.
  currentColorCombine[unit] = colorMode;
  currentAlphaCombine[unit] = alphaMode;
}

// The device holds a reference to each bound texture, so clearing the units lets those textures go
// once their owners release them.
void D3D9Backend::unbindAllTextures() {
  for (int unit = 0; unit < textureUnitCount; unit++) device->SetTexture(unit, nullptr);
}

void D3D9Backend::setBlending(int src, int dst, int mode) {
  // src -1 means blending off; dst and mode are ignored, and their mirrors stay true because the
  // device keeps those states while blending is disabled.
  if (src == -1) {
    if (currentBlendSrc != -1) {
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      currentBlendSrc = -1;
    }
    return;
  }
  if (currentBlendSrc == -1) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // After an off period the mirror holds -1, so the source factor is written again even if it is
  // the one used before.
  if (src != currentBlendSrc) device->SetRenderState(D3DRS_SRCBLEND, src);
  if (dst != currentBlendDst) device->SetRenderState(D3DRS_DESTBLEND, dst);
  if (mode != currentBlendMode) device->SetRenderState(D3DRS_BLENDOP, mode);
  currentBlendSrc = src;
  currentBlendDst = dst;
  currentBlendMode = mode;
}

void D3D9Backend::setDepthFunc(int func) {
  if (func == currentDepthFunc) return;
  if (func == -1) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  } else {
    // Going from LESS to LEQUAL writes only the function; the enable is written when the test was
    // off or its state is unknown.
    if (currentDepthFunc == -1 || currentDepthFunc == STATE_UNKNOWN)
      device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, func);
  }
  currentDepthFunc = func;
}

void D3D9Backend::setMask(int mask) {
  if (mask == currentMask) return;
  // The exclusive or keeps just the bits that differ, so a change of depth writing alone does not
  // touch the colour mask.
  int changed = mask ^ currentMask;
  if (changed & MASK_DEPTH) device->SetRenderState(D3DRS_ZWRITEENABLE, mask & MASK_DEPTH);
  if (changed & MASK_COLOR) {
    // The colour bits start at bit 1, while the device wants them from bit 0: mask 31 gives 15,
    // all channels, and mask 3 gives 1, red only.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, (mask >> 1) & 15);
  }
  currentMask = mask;
}

// Both getters add a reference and overwrite the pointers, so releaseDefaultSurfaces must come
// before a second call. The device's own surfaces must be the current targets, or FRAMEBUFFER
// would stand for something else.
void D3D9Backend::acquireDefaultSurfaces() {
  device->GetRenderTarget(0, &backBufferSurface);
  device->GetDepthStencilSurface(&depthStencilSurface);
}

void D3D9Backend::releaseDefaultSurfaces() {
  if (backBufferSurface != nullptr) backBufferSurface->Release();
  if (depthStencilSurface != nullptr) depthStencilSurface->Release();
  backBufferSurface = nullptr;
  depthStencilSurface = nullptr;
}
