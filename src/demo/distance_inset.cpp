// The distance cube view's inset: the light's distance cube, its six faces
// unfolded as a cross over the lit frame, with the light's position written
// under it.
#include <cstdio>

#include "demo/shadow_demo.h"
#include "framework/globals.h"
#include "render/render_backend.h"

namespace {

// The inset: a horizontal cross of square cells, +y above +z, -y below it,
// and -x, +z, +x, -z along the middle row, so that neighbouring cells
// share their edges. Each face's axes: out of the cube, then right and
// down on the cell.
struct InsetFace {
  int column, row;
  Vector3 out, right, down;
};

const InsetFace kInsetFaces[6] = {
    {2, 1, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},   // +x
    {0, 1, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // -x
    {1, 0, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},     // +y
    {1, 2, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},   // -y
    {1, 1, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},    // +z
    {3, 1, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},  // -z
};

// A cell's side as a share of the client area's height, and the inset's
// margin from the top-right corner, likewise.
constexpr float kInsetCell = 0.12f;
constexpr float kInsetMargin = 0.02f;
constexpr float kCaptionCharWidth = 0.018f;
constexpr float kCaptionCharHeight = 0.035f;

struct InsetVertex {
  Vector3 position;  // clip space
  float s, t;
};
static_assert(sizeof(InsetVertex) == 20, "the inset's vertices are 20 bytes apart");

}  // namespace

void ShadowDemo::renderDistanceInset() {
  ShaderHandle shader = resources.inset(renderer);
  if (shader == SHADER_NONE || clientWidth <= 0 || clientHeight <= 0) return;
  const float aspect = static_cast<float>(clientHeight) / static_cast<float>(clientWidth);
  const float cellWidth = kInsetCell * aspect;  // in client-area units
  const float left = 1.0f - kInsetMargin * aspect - 4 * cellWidth;
  const float top = kInsetMargin;

  // The quads face away from the culling the frame keeps; it comes back
  // for the next frame's distance pass.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  for (const InsetFace& face : kInsetFaces) {
    renderer->pendingTexture[0] = resources.distanceCube;
    renderer->pendingShader = shader;
    renderer->pendingDepthFunc = -1;
    renderer->pendingMask = MASK_COLOR;
    renderer->apply();
    renderer->setShaderConstant3f("faceOut", face.out);
    renderer->setShaderConstant3f("faceRight", face.right);
    renderer->setShaderConstant3f("faceDown", face.down);
    // Client-area units to clip space: x from -1 to 1, y from 1 down to -1.
    float x0 = (left + static_cast<float>(face.column) * cellWidth) * 2 - 1;
    float x1 = x0 + cellWidth * 2;
    float y0 = 1 - (top + static_cast<float>(face.row) * kInsetCell) * 2;
    float y1 = y0 - kInsetCell * 2;
    const InsetVertex quad[4] = {
        {{x0, y0, 0}, -1, -1},
        {{x1, y0, 0}, 1, -1},
        {{x1, y1, 0}, 1, 1},
        {{x0, y1, 0}, -1, 1},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(InsetVertex));
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  // The light's position, under the cross.
  if (font.texture == TEXTURE_NONE) return;
  renderer->pendingDepthFunc = -1;
  renderer->pendingMask = MASK_COLOR;
  renderer->pendingTexture[0] = font.texture;
  renderer->pendingBlendSrc = RenderBackend::SRC_ALPHA;
  renderer->pendingBlendDst = RenderBackend::ONE_MINUS_SRC_ALPHA;
  renderer->pendingBlendMode = RenderBackend::BM_ADD;
  renderer->apply();
  char caption[96];
  std::snprintf(caption, sizeof caption, "light at %.0f, %.0f, %.0f", static_cast<double>(lightPos.x),
                static_cast<double>(lightPos.y), static_cast<double>(lightPos.z));
  // Yellow over a black outline a pixel and a half wide, so that it reads on
  // bright walls and dark sky alike.
  const float captionTop = top + 3 * kInsetCell + kInsetCell * 0.1f;
  const float dx = 1.5f / static_cast<float>(clientWidth), dy = 1.5f / static_cast<float>(clientHeight);
  for (int oy = -1; oy <= 1; oy++) {
    for (int ox = -1; ox <= 1; ox++) {
      if (ox == 0 && oy == 0) continue;
      drawText(caption, left + static_cast<float>(ox) * dx, captionTop + static_cast<float>(oy) * dy,
               kCaptionCharWidth, kCaptionCharHeight, 0.0f, 0.0f, 0.0f);
    }
  }
  drawText(caption, left, captionTop, kCaptionCharWidth, kCaptionCharHeight, 1.0f, 1.0f, 0.6f);
}
