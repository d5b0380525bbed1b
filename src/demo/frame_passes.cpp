// The demo's frame: distances from the light into a cube map, a depth-only
// pass, the lit pass (lit_pass.h sets each part's state for the view), the
// sky and the light's sprite; the distance cube view's inset over it.
#include "demo/shadow_demo.h"

#include <time.h>

#include <chrono>
#include <cstdio>

#include "framework/globals.h"
#include "render/render_backend.h"
#include "util/text_buffer.h"

namespace {

// At 0.6, ten seconds of elapsedTime bring the light to parameter 6 on its path.
constexpr float kLightSpeed = 0.6f;  // control points per second
constexpr float kSpriteHalfSize = 30;
constexpr float kFieldOfView = 1.5f;
constexpr float kCubeFaceFieldOfView = 1.5707964f;  // a quarter turn

struct SpriteVertex {
  Vector3 position;
  float u, v;
};
// Three floats and two make 12 + 8 bytes with no padding, the packing that the vertex format in
// renderLightSprite reads.
static_assert(sizeof(SpriteVertex) == 20, "the sprite's vertices are 20 bytes apart");

// The corners are relative to the camera: renderSky draws them with a view that has no
// translation, so the sheet stays 1200 units off along y wherever the camera goes.
const Vector3 kSkyQuad[4] = {
    {-8000, 1200, -8000},
    {8000, 1200, -8000},
    {8000, 1200, 8000},
    {-8000, 1200, 8000},
};

D3DMATRIX toDeviceMatrix(const Matrix4& m) {
  // The fixed-function transforms take row vectors from the left.
  Matrix4 t = transpose(m);
  D3DMATRIX out;
  // Element i goes to row i / 4, column i % 4: t.m[6] lands in out.m[1][2].
  for (int i = 0; i < 16; i++) out.m[i / 4][i % 4] = t.m[i];
  return out;
}

void setTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state, const Matrix4& m) {
  D3DMATRIX deviceMatrix = toDeviceMatrix(m);
  device->SetTransform(state, &deviceMatrix);
}

}  // namespace

void ShadowDemo::drawAllParts() {
  // The model is optional; without it the passes that call this still set their state and clear
  // their targets.
  if (mesh == nullptr) return;
  mesh->draw(device);
}

void ShadowDemo::finishDevice() { fence.wait(device); }

namespace {

// The process's CPU time so far, every thread counted.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

// With null seconds the pass simply runs, without the waits that timing costs. Otherwise the
// device is waited for before the clock starts, so that earlier passes' work is not counted, and
// again before the clock is read, so that this pass's own work is.
void ShadowDemo::runPass(FramePass pass, void (ShadowDemo::*render)(), double* seconds) {
  if (seconds == nullptr) return (this->*render)();
  finishDevice();
  // CPU time is kept only while the caller's passSeconds array is being filled, not for the
  // overlay's local one.
  const bool cpu = seconds == passSeconds && passCpuSeconds != nullptr;
  const double cpuStart = cpu ? processCpuSeconds() : 0;
  auto start = std::chrono::steady_clock::now();
  (this->*render)();
  finishDevice();
  seconds[pass] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (cpu) passCpuSeconds[pass] = processCpuSeconds() - cpuStart;
}

bool ShadowDemo::renderFrame() {
  // The overlay's figures start afresh each time it is switched on.
  if (showPassTimings && !timedLastFrame) passTimings.reset();
  timedLastFrame = showPassTimings;
  double ownSeconds[PASS_COUNT] = {};
  // The caller's array wins over the overlay's; null, when neither wants figures, makes runPass
  // skip the timing.
  double* seconds = passSeconds != nullptr ? passSeconds : showPassTimings ? ownSeconds : nullptr;

  runPass(PASS_DISTANCE_CUBE, &ShadowDemo::renderDistanceCube, seconds);

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // The clear has to follow the cube pass, which switches render targets and resets them only at
  // its end.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0);

  // The aspect is height over width: 0.5625 for a 1280 x 720 window.
  projectionMatrix = perspectiveMatrix(kFieldOfView,
                                       static_cast<float>(clientHeight) / static_cast<float>(clientWidth), 1,
                                       10000);
  setTransform(device, D3DTS_PROJECTION, projectionMatrix);

  // The view undoes the camera's placement, so the angles and the position are both negated.
  viewMatrix = rotateZXY(-angles.x, -angles.y, -angles.z);
  viewMatrix.translate(-position);
  setTransform(device, D3DTS_VIEW, viewMatrix);

  if (demoOptions.movingLight) {
    // An empty path leaves the light where it is.
    float light[3] = {lightPos.x, lightPos.y, lightPos.z};
    lightPath.evaluate(elapsedTime * kLightSpeed, light, 0, 3);
    lightPos = Vector3{light[0], light[1], light[2]};
  }

  runPass(PASS_Z_ONLY, &ShadowDemo::renderZOnly, seconds);
  runPass(PASS_LIGHTING, &ShadowDemo::renderLighting, seconds);

  // The sky needs the rotation alone, so the translation is dropped here and put back below for
  // the sprite. renderSky reads viewMatrix itself, so the member has to change and not just the
  // device's transform.
  viewMatrix = rotateZXY(-angles.x, -angles.y, -angles.z);
  setTransform(device, D3DTS_VIEW, viewMatrix);
  runPass(PASS_SKY, &ShadowDemo::renderSky, seconds);

  viewMatrix.translate(-position);
  setTransform(device, D3DTS_VIEW, viewMatrix);
  runPass(PASS_LIGHT_SPRITE, &ShadowDemo::renderLightSprite, seconds);
  if (view == DemoView::DistanceCube) renderDistanceInset();

  // frameTime is the whole previous frame, overlay and present included.
  if (showPassTimings) passTimings.add(seconds, frameTime);
  return true;
}

void ShadowDemo::appendStatusText(TextBuffer& text) {
  if (showPassTimings) passTimings.appendText(text);
  if (view == DemoView::Difference && difference.ready()) {
    if (text.getLength() > 0) text.append("\n");
    // The count read back in this frame is the previous frame's.
    const DifferenceCount& count = difference.latest();
    char line[80];
    const char* mode = selfShadowModeName(shadowMode);
    // With no covered pixel there is nothing to take a percentage of, so the line says that
    // instead.
    if (count.covered == 0) std::snprintf(line, sizeof line, "disagreement (%s): no surface", mode);
    else
      std::snprintf(line, sizeof line, "disagreement (%s): %.2f %% of %ld pixels", mode, count.percent(),
                    count.covered);
    text.append(line);
  }
}

void ShadowDemo::renderDistanceCube() {
  renderer->pendingShader = resources.distanceShader;
  renderer->apply();
  renderer->setShaderConstant3f("lightPos", lightPos);
  renderer->setShaderConstant1f("scale", kDistanceScale);

  // A quarter turn at aspect 1 makes the six faces' views meet edge to edge around the light.
  Matrix4 projection = perspectiveMatrix(kCubeFaceFieldOfView, 1, 1, 3000);
  for (int face = 0; face < 6; face++) {
    renderer->setRenderTarget(resources.distanceCube, resources.distanceDepth, face);
    // White is the far end of the stored range: 1 / kDistanceScale is about 3333 units, past the
    // far plane at 3000. A direction in which nothing is drawn keeps that value.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 255, 255, 255), 1.0f, 0);
    Matrix4 faceView = cubemapViewMatrix(face);
    faceView.translate(-lightPos);
    renderer->setShaderConstant4x4f("view_proj_matrix", projection * faceView);
    drawAllParts();
  }
  renderer->resetRenderTarget();
}

// Fills the depth buffer and leaves the colours alone. The matrix is the same product that
// litFrame builds, so the lit pass places the surfaces with the same transform.
void ShadowDemo::renderZOnly() {
  renderer->pendingShader = resources.zOnlyShader;
  renderer->pendingMask = MASK_DEPTH;
  renderer->apply();
  renderer->setShaderConstant4x4f("view_proj_matrix", projectionMatrix * viewMatrix);
  drawAllParts();
}

void ShadowDemo::renderLighting() {
  if (mesh == nullptr) return;
  // Without its targets the difference view draws its colours directly and
  // counts nothing.
  const bool measuring = (view == DemoView::Difference || countDifference) &&
                         difference.ensure(renderer, device, resources.differenceCountShader);
  // The Difference view is drawn only by the measured drawing below. With countDifference set in
  // another view, such as Normals, that view is drawn here and the surfaces are then drawn a
  // second time for the count.
  if (!measuring || view != DemoView::Difference) drawSurfaces(view);
  if (measuring) {
    difference.beginSurfaces();
    drawSurfaces(DemoView::Difference, countedMaterial);
    difference.endSurfaces(view == DemoView::Difference);
  }
}

LitFrame ShadowDemo::litFrame() const {
  // The product needs the view with its translation, so this has to be called before renderFrame
  // drops it for the sky.
  LitFrame frame;
  frame.viewProjection = projectionMatrix * viewMatrix;
  frame.lightPos = lightPos;
  frame.camera = position;
  frame.distanceCube = resources.distanceCube;
  frame.selfShadowing = demoOptions.selfShadowing;
  frame.offsetMapping = demoOptions.offsetMapping;
  frame.shadowMode = shadowMode;
  return frame;
}

// A negative onlyPart draws the parts without restriction; otherwise just that one is drawn. The
// two load calls come first because applyPart only picks among programs already loaded.
void ShadowDemo::drawSurfaces(DemoView v, int onlyPart) {
  litPass.loadViewShader(renderer, v);
  litPass.loadModeShaders(renderer, shadowMode);
  const LitFrame frame = litFrame();
  // A model with fewer parts than materials draws the parts it has.
  unsigned partCount = mesh->parts.getCount();
  // The second bound keeps i inside the material arrays that applyPart indexes: with three
  // materials, a mesh of five parts draws parts 0 to 2.
  for (unsigned i = 0; i < partCount && i < static_cast<unsigned>(kMaterialCount); i++) {
    if (onlyPart >= 0 && i != static_cast<unsigned>(onlyPart)) continue;
    litPass.applyPart(renderer, frame, i, v);
    mesh->getPart(i)->draw(device);
  }
}

void ShadowDemo::renderSky() {
  renderer->pendingTexture[0] = resources.noiseVolume;
  renderer->pendingShader = resources.skyShader;
  renderer->apply();
  renderer->setShaderConstant4x4f("view_proj_matrix", projectionMatrix * viewMatrix);
  renderer->setShaderConstant1f("time", elapsedTime);
  device->SetFVF(D3DFVF_XYZ);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, kSkyQuad, sizeof(Vector3));
}

void ShadowDemo::renderLightSprite() {
  renderer->pendingTexture[0] = resources.particleTexture;
  // One times the sprite plus one times the picture: the glow is added, so black texels leave the
  // picture unchanged.
  renderer->pendingBlendSrc = RenderBackend::ONE;
  renderer->pendingBlendDst = RenderBackend::ONE;
  renderer->pendingBlendMode = RenderBackend::BM_ADD;
  renderer->apply();

  // The first two rows of the view's rotation are the camera's right and up axes in world space. A
  // quad spanned by them faces the camera from any angle, 60 units on a side.
  Vector3 right{viewMatrix(0, 0), viewMatrix(0, 1), viewMatrix(0, 2)};
  Vector3 up{viewMatrix(1, 0), viewMatrix(1, 1), viewMatrix(1, 2)};
  const SpriteVertex quad[4] = {
      {lightPos + kSpriteHalfSize * (up - right), 0, 0},
      {lightPos + kSpriteHalfSize * (right + up), 1, 0},
      {lightPos + kSpriteHalfSize * (right - up), 1, 1},
      {lightPos - kSpriteHalfSize * (right + up), 0, 1},
  };
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpriteVertex));
}
