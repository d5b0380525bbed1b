/*
 * Chooses the program, textures and constants for one part of the mesh at a time. loadShaders has
 * to succeed first; loadModeShaders and loadViewShader then add optional programs on first use,
 * and applyPart, which is const, only picks among the handles they left. Each path through
 * applyPart sets pending textures and a program, applies them, and only then sets constants. Where
 * an optional program is absent, the choice falls back to one that loadShaders requires.
 */
#include "demo/lit_pass.h"

#include <string>

#include "demo/missing_data.h"

#include "render/render_backend.h"

namespace {

constexpr float kAmbient = 0.14f;
constexpr float kShadowBias = 0.022f;

// The data views whose surfaces are a program of their own.
struct DataViewShader {
  DemoView view;
  const char* file;
};

const DataViewShader kDataViewShaders[] = {
    {DemoView::HorizonSlice, "viewHorizonSlice.shd"},
    {DemoView::Lookup, "viewLookup.shd"},
    {DemoView::Normals, "viewNormals.shd"},
};

const char kSelfShadowFile[] = "selfShadow.shd";
const char kOffsetSelfShadowFile[] = "offsetSelfShadow.shd";
// The macro that builds the self-shadowing programs with the near field.
const char kNearField[] = "NEAR_FIELD";

}  // namespace

// These two arrays have no default initialisers in the class, unlike the other handles, so they
// are filled here.
LitPass::LitPass() {
  for (ShaderHandle& shader : dataViewShaders) shader = SHADER_NONE;
  for (bool& tried : dataViewTried) tried = false;
}

// Each entry ties a file and an optional macro to the member that receives the handle, so a new
// required program is one more row. The self-shadowing files appear here with the macro;
// loadModeShaders builds the same files without it.
bool LitPass::loadShaders(RenderBackend* renderer) {
  const struct {
    const char* path;
    const char* define;
    ShaderHandle* handle;
  } required[] = {
      {"standard.shd", nullptr, &standardShader},
      {"offset.shd", nullptr, &offsetShader},
      {kSelfShadowFile, kNearField, &nearFieldShader},
      {kOffsetSelfShadowFile, kNearField, &offsetNearFieldShader},
      {"selfShadowViews.shd", nullptr, &selfShadowViewsShader},
  };
  for (const auto& shader : required) {
    *shader.handle = renderer->loadShader(shader.path, shader.define);
    if (*shader.handle == SHADER_NONE) return false;
  }
  // Handles from an earlier load are forgotten, and clearing the tried flags lets the optional
  // programs load again on their next use.
  for (ShaderHandle& shader : dataViewShaders) shader = SHADER_NONE;
  for (bool& tried : dataViewTried) tried = false;
  mapOnlyShader = offsetMapOnlyShader = SHADER_NONE;
  mapOnlyTried = false;
  return true;
}

void LitPass::loadModeShaders(RenderBackend* renderer, SelfShadowMode mode) {
  if (marchesNearField(mode) || mapOnlyTried) return;
  // Set before loading, so that a failure is not tried again at each drawing of the surfaces.
  mapOnlyTried = true;
  mapOnlyShader = renderer->loadShader(kSelfShadowFile);
  offsetMapOnlyShader = renderer->loadShader(kOffsetSelfShadowFile);
  // The pair is kept whole or not at all: selfShadowingShader tests only mapOnlyShader before it
  // returns either of the two.
  if (mapOnlyShader != SHADER_NONE && offsetMapOnlyShader != SHADER_NONE) return;
  reportMissingDataOnce(mapOnlyShader == SHADER_NONE ? kSelfShadowFile : kOffsetSelfShadowFile,
                        "the horizon mode draws with the near field's programs, marching no texel",
                        "its program without the near field does not build");
  renderer->removeShader(mapOnlyShader);
  renderer->removeShader(offsetMapOnlyShader);
  mapOnlyShader = offsetMapOnlyShader = SHADER_NONE;
}

ShaderHandle LitPass::selfShadowingShader(const LitFrame& frame) const {
  // When the pair is absent, Horizon mode falls through to the near-field programs.
  // setSelfShadowConstants gives them a nearReach of 0 in that mode, so they march nothing.
  if (frame.shadowMode == SelfShadowMode::Horizon && mapOnlyShader != SHADER_NONE)
    return frame.offsetMapping ? offsetMapOnlyShader : mapOnlyShader;
  return frame.offsetMapping ? offsetNearFieldShader : nearFieldShader;
}

void LitPass::loadViewShader(RenderBackend* renderer, DemoView v) {
  for (const DataViewShader& entry : kDataViewShaders) {
    int index = static_cast<int>(entry.view);
    // The flag is per view and is set before the load, so a missing file costs one attempt per
    // loadShaders, not one per frame.
    if (entry.view != v || dataViewTried[index]) continue;
    dataViewTried[index] = true;
    dataViewShaders[index] = renderer->loadShader(entry.file);
    if (dataViewShaders[index] == SHADER_NONE) {
      std::string without = std::string("the view ") + demoViewName(entry.view) + " draws the lit frame";
      reportMissingDataOnce(entry.file, without.c_str());
    }
  }
}

void LitPass::applyPart(RenderBackend* renderer, const LitFrame& frame, unsigned part, DemoView v) const {
  switch (v) {
    case DemoView::SelfShadow:
    case DemoView::ExactSelfShadow:
    case DemoView::Reference:
    case DemoView::Difference:
      applySelfShadowView(renderer, frame, part, v);
      break;
    case DemoView::HorizonSlice:
    case DemoView::Lookup:
    case DemoView::Normals:
      // applyDataView returns false before it sets anything, so applyLit starts with no leftover
      // textures or program pending.
      if (!applyDataView(renderer, frame, part, v)) applyLit(renderer, frame, part);
      break;
    default:
      applyLit(renderer, frame, part);
      break;
  }
}

void LitPass::applySelfShadowTextures(RenderBackend* renderer, const LitFrame& frame, unsigned part,
                                      ShaderHandle shader) const {
  renderer->pendingTexture[0] = materials[part].colorMap;
  renderer->pendingTexture[1] = materials[part].normalMap;
  renderer->pendingTexture[2] = lookupCube;
  const LitMaterial& material = materials[part];
  // The far-only map is used only in NearFar mode and only once it is loaded; until then the full
  // horizon map takes its unit.
  const bool farOnly = frame.shadowMode == SelfShadowMode::NearFar && material.farHorizonMap != TEXTURE_NONE;
  renderer->pendingTexture[3] = farOnly ? material.farHorizonMap : material.horizonMap;
  renderer->pendingTexture[4] = frame.distanceCube;
  renderer->pendingTexture[5] = material.heightMap;
  renderer->pendingShader = shader;
  renderer->apply();
}

// The two kinds of program number their texture units differently: the distance cube is on unit 2
// without self-shadowing and on unit 4 with it. Changing a unit here means changing the shaders
// that read it.
void LitPass::applyLit(RenderBackend* renderer, const LitFrame& frame, unsigned part) const {
  if (frame.selfShadowing) {
    applySelfShadowTextures(renderer, frame, part, selfShadowingShader(frame));
    setSelfShadowConstants(renderer, frame, part);
  } else {
    renderer->pendingTexture[0] = materials[part].colorMap;
    renderer->pendingTexture[1] = materials[part].normalMap;
    renderer->pendingTexture[2] = frame.distanceCube;
    renderer->pendingShader = frame.offsetMapping ? offsetShader : standardShader;
    renderer->apply();
  }
  setLitConstants(renderer, frame, part);
}

void LitPass::setLitConstants(RenderBackend* renderer, const LitFrame& frame, unsigned part) const {
  renderer->setShaderConstant4x4f("view_proj_matrix", frame.viewProjection);
  renderer->setShaderConstant3f("lightPos", frame.lightPos);
  renderer->setShaderConstant3f("camPos", frame.camera);
  renderer->setShaderConstant1f("scale", kDistanceScale);
  renderer->setShaderConstant1f("texWorldSize", kMaterials[part].texWorldSize);
  renderer->setShaderConstant1f("ambient", kAmbient);
  renderer->setShaderConstant1f("bias", kShadowBias);
}

// A horizon texel (k, j) of a W x H map over a w x h height map holds the
// horizon seen from height texel (k w / W, j h / H), whose middle is half a
// height texel into its block; the filter puts the texel at the block's
// middle, half a horizon texel in. The programs read the map this much
// further on, so that the horizon is applied where it was seen.
void LitPass::setSelfShadowConstants(RenderBackend* renderer, const LitFrame& frame, unsigned part) const {
  // The normal map stands in for the height map's size, since it carries the heights in its alpha.
  const TextureRecord* heights = renderer->findTexture(materials[part].normalMap);
  const TextureRecord* horizons = renderer->findTexture(materials[part].horizonMap);
  // The offset stays zero when a texture is not found or has an empty side, which also avoids
  // dividing by zero.
  Vector2 offset{0, 0};
  if (heights != nullptr && horizons != nullptr && heights->width > 0 && heights->height > 0 &&
      horizons->width > 0 && horizons->height > 0) {
    // For heights 512 wide and a horizon map 128 wide this is 0.5 / 128 - 0.5 / 512, about 0.0029,
    // or one and a half height texels. Maps of equal size give 0.
    offset.x = 0.5f / static_cast<float>(horizons->width) - 0.5f / static_cast<float>(heights->width);
    offset.y = 0.5f / static_cast<float>(horizons->height) - 0.5f / static_cast<float>(heights->height);
  }
  renderer->setShaderConstant2f("horizonOffset", offset);
  // The near field's march: in the height map at level 0, as far as the
  // mode has it.
  const int texels = frame.shadowMode == SelfShadowMode::Near      ? nearReach
                     : frame.shadowMode == SelfShadowMode::NearFar ? farOnlyNearReach
                                                                   : 0;
  const float reach = static_cast<float>(texels);
  renderer->setShaderConstant1f("nearReach", reach);
  renderer->setShaderConstant1f("mapSize", heights != nullptr ? static_cast<float>(heights->width) : 256.0f);
  // Scales the byte height to 0..1: 204 becomes 0.8, and the default of 255 becomes 1, the highest
  // possible.
  renderer->setShaderConstant1f("highest", static_cast<float>(materials[part].highestHeight) / 255.0f);
  renderer->setShaderConstant1f("heightScale", materialHeightScale(static_cast<int>(part)));
}

void LitPass::applySelfShadowView(RenderBackend* renderer, const LitFrame& frame, unsigned part,
                                  DemoView v) const {
  applySelfShadowTextures(renderer, frame, part, selfShadowViewsShader);
  setLitConstants(renderer, frame, part);
  setSelfShadowConstants(renderer, frame, part);
  // The numbers have to agree with those the shader compares its view constant to. applyPart sends
  // only four views here, so the last case is Difference.
  float mode = v == DemoView::SelfShadow        ? 1
               : v == DemoView::ExactSelfShadow ? 2
               : v == DemoView::Reference       ? 3
                                                : 4;
  renderer->setShaderConstant1f("view", mode);
  // Offset mapping follows its option.
  renderer->setShaderConstant1f("offsetOn", frame.offsetMapping ? 1.0f : 0.0f);
  renderer->setShaderConstant1f("reach", exactMarchReach);
}

// Sets just the matrix, the light position and the self-shadowing constants; the ambient, bias,
// camera and distance scale of setLitConstants are not set for these programs.
bool LitPass::applyDataView(RenderBackend* renderer, const LitFrame& frame, unsigned part, DemoView v) const {
  ShaderHandle shader = dataViewShaders[static_cast<int>(v)];
  if (shader == SHADER_NONE) return false;
  // What the self-shadowing programs read, on the same units.
  applySelfShadowTextures(renderer, frame, part, shader);
  renderer->setShaderConstant4x4f("view_proj_matrix", frame.viewProjection);
  renderer->setShaderConstant3f("lightPos", frame.lightPos);
  setSelfShadowConstants(renderer, frame, part);
  return true;
}
