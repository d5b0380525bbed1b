// The lit pass: how the castle's surfaces are shaded in every view. It owns
// what the pass draws with — each material's colour, normal and horizon
// maps, the horizon lookup cube, the lit programs (with and without
// self-shadowing and offset mapping, and the self-shadowing ones with and
// without the near field), the self-shadow views' program and the data
// views' programs — and sets it part by part for the view drawn:
//   - the lit frame: one of the lit programs, as the options and the
//     self-shadowing mode choose;
//   - the self-shadow views (the horizon map's term, the exact march, the
//     reference, the difference): one program whose `view` constant picks;
//   - the data views (the horizon slice, the lookup cube, the normal maps):
//     a program each, optional; without it the view draws the lit frame.
// A new way of self-shadowing is a program chosen in applyLit and the
// constants it needs in setLitConstants. The pass draws nothing itself: the
// frame sets a part's state here and then draws the part.
#pragma once

#include "demo/demo_views.h"
#include "demo/exact_self_shadow.h"
#include "demo/material_table.h"
#include "demo/self_shadow_modes.h"
#include "framework/render_handles.h"
#include "util/math3d.h"

class RenderBackend;

// World distances times kDistanceScale fit the distance cube's 0..1 range;
// the distance pass that writes the cube and the lit programs that read it
// must agree on it.
constexpr float kDistanceScale = 0.0003f;

// One material's textures as the lit programs read them.
struct LitMaterial {
  TextureHandle colorMap = TEXTURE_NONE;
  TextureHandle normalMap = TEXTURE_NONE;  // the heights in its alpha
  // The same heights, level 0 alone and point sampled: what the near
  // field's march reads, one texel a fetch.
  TextureHandle heightMap = TEXTURE_NONE;
  TextureHandle horizonMap = TEXTURE_NONE;
  // The far-only horizon map (the samples nearer than farOnlyNearReach
  // left out),
  // loaded the first time the NearFar mode is used.
  TextureHandle farHorizonMap = TEXTURE_NONE;
  // The highest height of the material's height map, which ends the exact
  // march early where nothing farther can rise above the horizon so far.
  int highestHeight = 255;
};

// What a frame's lit pass is drawn with, the same for every part.
struct LitFrame {
  Matrix4 viewProjection;
  Vector3 lightPos;
  Vector3 camera;
  TextureHandle distanceCube = TEXTURE_NONE;
  bool selfShadowing = true;
  bool offsetMapping = true;
  SelfShadowMode shadowMode = SelfShadowMode::Near;
};

class LitPass {
 public:
  LitPass();

  // The lit programs and the self-shadow views' program, false at the
  // first that does not load (the loader has said why). The data views'
  // programs, which may be missing, wait for their view, and the lit
  // programs of the horizon map alone for their mode.
  bool loadShaders(RenderBackend* renderer);
  // Loads the self-shadowing programs without the near field the first
  // time the Horizon mode is drawn after loadShaders (the start mode
  // marches it). Where they do not load, that mode draws with the near
  // field's programs marching no texel, which gives the same term.
  void loadModeShaders(RenderBackend* renderer, SelfShadowMode mode);
  // Loads view v's own program the first time v is drawn after
  // loadShaders (most runs never show the data views); nothing for a view
  // without one.
  void loadViewShader(RenderBackend* renderer, DemoView v);

  // Applies part `part`'s textures, program and constants as view v draws
  // them. The distance cube view's surfaces are the lit frame's.
  void applyPart(RenderBackend* renderer, const LitFrame& frame, unsigned part, DemoView v) const;

  LitMaterial materials[kMaterialCount];
  TextureHandle lookupCube = TEXTURE_NONE;
  // How far the exact march walks, in texels.
  float exactMarchReach = kExactMarchReach;
  // How far the near field is marched, in texels, over the full maps and
  // over the far-only maps (which leave out what is nearer than that).
  int nearReach = kNearReach;
  int farOnlyNearReach = kFarOnlyNearReach;

 private:
  void applyLit(RenderBackend* renderer, const LitFrame& frame, unsigned part) const;
  // The self-shadow views draw with the self-shadowing textures whatever
  // the option: each shows or uses the self-shadow term.
  void applySelfShadowView(RenderBackend* renderer, const LitFrame& frame, unsigned part, DemoView v) const;
  // False, with nothing pending, when v's program did not load.
  bool applyDataView(RenderBackend* renderer, const LitFrame& frame, unsigned part, DemoView v) const;
  // The self-shadowing programs' six units for a part (colour map, normal
  // map, lookup cube, the mode's horizon map, distance cube, the march's
  // heights) and `shader`, applied.
  void applySelfShadowTextures(RenderBackend* renderer, const LitFrame& frame, unsigned part,
                               ShaderHandle shader) const;
  // The lit programs' constants for a part, after apply.
  void setLitConstants(RenderBackend* renderer, const LitFrame& frame, unsigned part) const;
  // What the programs that read a part's horizon map need besides: where
  // to read it and how far to march the near field, after apply.
  void setSelfShadowConstants(RenderBackend* renderer, const LitFrame& frame, unsigned part) const;

  // The lit program for the frame's options and mode.
  ShaderHandle selfShadowingShader(const LitFrame& frame) const;

  ShaderHandle standardShader = SHADER_NONE;
  ShaderHandle offsetShader = SHADER_NONE;
  // The self-shadowing programs built with NEAR_FIELD, and without it (the
  // horizon map alone: no near-field code runs in that mode).
  ShaderHandle nearFieldShader = SHADER_NONE;
  ShaderHandle offsetNearFieldShader = SHADER_NONE;
  ShaderHandle mapOnlyShader = SHADER_NONE;
  ShaderHandle offsetMapOnlyShader = SHADER_NONE;
  bool mapOnlyTried = false;
  ShaderHandle selfShadowViewsShader = SHADER_NONE;
  ShaderHandle dataViewShaders[static_cast<int>(DemoView::Count)];
  bool dataViewTried[static_cast<int>(DemoView::Count)];
};
