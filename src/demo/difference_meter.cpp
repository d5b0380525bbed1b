/*
 * Draws the surfaces into a class target, reduces that to a small float target on the device, and
 * sums the small target's pixels on the CPU one measured frame later. ensure must succeed before
 * beginSurfaces and endSurfaces, which bracket the surface draws. endSurfaces fills
 * blockTargets[nextTarget], flips the index and sets outstanding; collect, called by beginSurfaces
 * or directly, reads the other target and clears the flag.
 */
#include "demo/difference_meter.h"

#include <cmath>

#include "framework/globals.h"
#include "platform/d3d9/d3d9.h"
#include "render/render_backend.h"
#include "util/math3d.h"

namespace {

struct QuadVertex {
  float x, y, z, u, v;
};

// The whole render target, top left first, with Direct3D's texture
// coordinates (v grows downwards).
const QuadVertex kQuad[4] = {
    {-1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0},
    {1, -1, 0, 1, 1},
    {-1, -1, 0, 0, 1},
};

// The surface is borrowed from the texture record: no reference is added, so the caller must not
// release it.
IDirect3DSurface9* surfaceOf(RenderBackend* renderer, TextureHandle target) {
  TextureRecord* record = renderer->findTexture(target);
  if (record == nullptr || record->images[0] == nullptr) return nullptr;
  return static_cast<IDirect3DSurface9**>(record->images[0])[0];
}

}  // namespace

DifferenceMeter::~DifferenceMeter() { release(); }

bool DifferenceMeter::ensure(RenderBackend* r, IDirect3DDevice9* d, ShaderHandle shader) {
  if (ready()) return true;
  if (failed) return false;
  renderer = r;
  device = d;
  countShader = shader;
  classTarget = renderer->addRenderTarget(clientWidth, clientHeight, FORMAT_RGBA8, true);
  for (TextureHandle& target : blockTargets)
    target = renderer->addRenderTarget(kBlockTargetSize, kBlockTargetSize, FORMAT_RGBA32F, false);
  // Clearing classTarget keeps ready() false after a partial success, and failed stops later calls
  // from trying again until release().
  if (classTarget == TEXTURE_NONE || blockTargets[0] == TEXTURE_NONE || blockTargets[1] == TEXTURE_NONE) {
    classTarget = TEXTURE_NONE;
    failed = true;
    return false;
  }
  outstanding = false;
  return true;
}

void DifferenceMeter::release() {
  if (readback != nullptr) readback->Release();
  readback = nullptr;
  outstanding = false;
  failed = false;
  classTarget = blockTargets[0] = blockTargets[1] = TEXTURE_NONE;
}

void DifferenceMeter::drawQuad() {
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  // The call leaves stream 0 unset, so a later draw from a vertex buffer must bind its own again.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, kQuad, sizeof(QuadVertex));
}

void DifferenceMeter::beginSurfaces() {
  // Must come before the next endSurfaces, which moves outstanding on to the other target and
  // would lose these counts.
  collect();
  renderer->setRenderTarget(classTarget, FRAMEBUFFER, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);
}

void DifferenceMeter::endSurfaces(bool show) {
  renderer->resetRenderTarget();
  const TextureRecord* classes = renderer->findTexture(classTarget);
  const Vector2 sourceSize = {static_cast<float>(classes->width), static_cast<float>(classes->height)};
  if (show) {
    renderer->pendingTexture[0] = classTarget;
    renderer->pendingShader = countShader;
    renderer->pendingDepthFunc = -1;
    // Alpha is left out, so the classes stored there do not reach the window.
    renderer->pendingMask = MASK_RED | MASK_GREEN | MASK_BLUE;
    renderer->apply();
    renderer->setShaderConstant1f("copy", 1);
    renderer->setShaderConstant2f("sourceSize", sourceSize);
    renderer->setShaderConstant2f("targetSize", sourceSize);
    drawQuad();
  }

  const TextureHandle target = blockTargets[nextTarget];
  renderer->setRenderTarget(target, TEXTURE_NONE, 0);
  renderer->pendingTexture[0] = classTarget;
  renderer->pendingShader = countShader;
  renderer->pendingDepthFunc = -1;
  renderer->apply();
  const float size = kBlockTargetSize;
  renderer->setShaderConstant1f("copy", 0);
  renderer->setShaderConstant2f("sourceSize", sourceSize);
  renderer->setShaderConstant2f("targetSize", Vector2{size, size});
  // Rounded up so that 64 blocks reach across the whole source: 1920 x 1080 gives blocks of 30 x
  // 17, and 64 * 17 = 1088 covers the last row.
  renderer->setShaderConstant2f("block",
                                Vector2{std::ceil(sourceSize.x / size), std::ceil(sourceSize.y / size)});
  drawQuad();
  renderer->resetRenderTarget();
  nextTarget = 1 - nextTarget;
  outstanding = true;
}

bool DifferenceMeter::collect() {
  if (!outstanding) return false;
  // Cleared before anything can fail, so a failed readback drops that frame and latestCount keeps
  // the older counts.
  outstanding = false;
  IDirect3DSurface9* source = surfaceOf(renderer, blockTargets[1 - nextTarget]);
  if (source == nullptr) return false;
  if (readback == nullptr &&
      FAILED(device->CreateOffscreenPlainSurface(kBlockTargetSize, kBlockTargetSize, D3DFMT_A32B32G32R32F,
                                                 D3DPOOL_SYSTEMMEM, &readback, nullptr))) {
    readback = nullptr;
    return false;
  }
  if (FAILED(device->GetRenderTargetData(source, readback))) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(readback->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
  DifferenceCount count;
  for (int y = 0; y < kBlockTargetSize; y++) {
    // Rows are stepped in bytes by the pitch, which may exceed the 64 * 16 bytes of pixels.
    const float* row = reinterpret_cast<const float*>(static_cast<const unsigned char*>(locked.pBits) +
                                                      static_cast<long>(y) * locked.Pitch);
    for (int x = 0; x < kBlockTargetSize; x++) {
      count.covered += std::lround(row[4 * x]);
      count.horizonLit += std::lround(row[4 * x + 1]);
      count.horizonShadowed += std::lround(row[4 * x + 2]);
    }
  }
  readback->UnlockRect();
  latestCount = count;
  if (keepHistory) history.push_back(count);
  return true;
}
