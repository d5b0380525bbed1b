// ShadowDemo: the horizon-mapping demo on top of the framework.
//
// It owns the three options (self-shadowing, offset mapping, moving light),
// the scene mesh and the light path, and the handles of every texture and
// shader its frame uses. Resources: shaders, colour maps, normal maps made
// from the height maps, horizon-map volumes and the noise volume (computed
// once and cached as DDS files in the working directory), the direction
// lookup cube, and the distance cube the light renders every frame.
#pragma once

#include "demo/demo_views.h"
#include "demo/difference_meter.h"
#include "demo/exact_self_shadow.h"
#include "demo/pass_timings.h"
#include "demo/path_spline.h"
#include "render/d3d9_application.h"
#include "render/device_fence.h"
#include "demo/device_mesh.h"
#include "util/math3d.h"

class ShadowDemo : public D3D9Application {
 public:
  static constexpr int kMaterialCount = 3;

  ShadowDemo();
  ~ShadowDemo() override;

  void buildMenus() override;
  bool initialize() override;
  bool shutdown() override;
  bool loadResources() override;
  bool unloadResources() override;
  bool renderFrame() override;
  void resetView() override;
  // The pass-timings overlay, while it is on.
  void appendStatusText(TextBuffer& text) override;
  // The demo's keys and console commands (demo_controls.cpp): the next
  // and the previous view and the pass timings; "view", "view NAME" and
  // "timings on|off".
  void onKeyAction(int index) override;
  bool executeApplicationCommand(const char* name, Tokenizer& arguments, TextBuffer& reply) override;

  // The frame's five passes, in the order renderFrame runs them; virtual
  // so that a measuring tool can wrap each one (the program never does).
  virtual void renderDistanceCube();
  virtual void renderZOnly();
  virtual void renderLighting();
  virtual void renderSky();
  virtual void renderLightSprite();

  // Waits until the device has finished everything issued so far.
  void finishDevice();

  // Builds the six faces of the direction lookup cube with edge a and hands
  // them to the renderer; returns (and stores) the cube's handle.
  TextureHandle createHorizonLookupCube(int a);

  // The view the lit pass draws; Lit is the ordinary frame.
  void setView(DemoView next);
  DemoView currentView() const { return view; }

  // Gives material m other heights: a FORMAT_I8 image becomes its normal
  // map and its horizon map (computed, not cached). False, changing
  // nothing, for a material outside the list or an image of another format.
  bool replaceMaterialHeights(int m, const ImageBuffer& heights);
  // The part's horizon-map height scale: a rise of one height step is this
  // many texels.
  static float materialHeightScale(int m);

  ShaderHandle standardShader = SHADER_NONE;
  ShaderHandle offsetShader = SHADER_NONE;
  ShaderHandle selfShadowShader = SHADER_NONE;
  ShaderHandle offsetSelfShadowShader = SHADER_NONE;
  ShaderHandle distanceShader = SHADER_NONE;
  ShaderHandle zOnlyShader = SHADER_NONE;
  ShaderHandle skyShader = SHADER_NONE;
  ShaderHandle selfShadowViewsShader = SHADER_NONE;
  ShaderHandle differenceCountShader = SHADER_NONE;
  TextureHandle particleTexture = TEXTURE_NONE;
  TextureHandle horizonLookupCube = TEXTURE_NONE;
  TextureHandle noiseVolume = TEXTURE_NONE;
  TextureHandle distanceCube = TEXTURE_NONE;
  TextureHandle distanceDepth = TEXTURE_NONE;
  TextureHandle baseTextures[kMaterialCount] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE};
  TextureHandle normalMaps[kMaterialCount] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE};
  TextureHandle horizonMaps[kMaterialCount] = {TEXTURE_NONE, TEXTURE_NONE, TEXTURE_NONE};
  // The highest height of each material's map, which ends the exact march
  // early where nothing farther can rise above the horizon so far.
  int highestHeights[kMaterialCount] = {255, 255, 255};
  Vector3 lightPos = {0, 0, 0};
  bool selfShadowing = true;
  bool offsetMapping = true;
  bool movingLight = true;
  DemoView view = DemoView::Lit;
  // How far the exact march walks, in texels.
  float exactMarchReach = kExactMarchReach;
  // Counts the disagreeing pixels in every frame, whatever the view (the
  // difference view always counts them).
  bool measureDifference = false;
  // With a material's number, the count covers that material's surfaces
  // only (the others are drawn in the other views but not counted).
  int measuredMaterial = -1;
  DifferenceMeter difference;
  // The demo's key bindings, listed after the framework's on the Controls
  // page; their defaults (F2, F3, F4) come back on every run.
  int keyNextView;
  int keyPreviousView;
  int keyPassTimings;
  // The live pass-timings overlay: each pass is timed as passSeconds
  // describes, and the smoothed times are shown under the frame rate.
  bool showPassTimings = false;
  bool fontReported = false;  // a missing font is said once, not per window
  PassTimings passTimings;
  // When set, the device finishes its work before and after each pass and
  // the pass's seconds go here (PASS_COUNT values), as a measuring tool
  // asks; the overlay times the passes the same way.
  double* passSeconds = nullptr;
  PathSpline lightPath;
  DeviceMesh* mesh = nullptr;

 private:
  // Draws every part of the mesh with the state already applied.
  void drawAllParts();
  // The lit pass's surfaces as view v draws them, each part with its state.
  void drawSurfaces(DemoView v, int onlyPart = -1);
  void applyLitState(unsigned part);
  // The self-shadowing programs' five units for a part (colour map, normal
  // map, lookup cube, horizon map, distance cube) and `shader`, applied.
  void applySelfShadowTextures(unsigned part, ShaderHandle shader);
  // The lit shaders' constants for a part, after apply.
  void setLitConstants(unsigned part);
  // What the shaders that read a part's horizon map need besides: where
  // to read it, after apply.
  void setSelfShadowConstants(unsigned part);
  void applySelfShadowViewState(unsigned part, DemoView v);
  // Shows the precompute notice the first time it is needed in one
  // loadResources call.
  void showPrecomputeNotice(bool& shown);
  bool loadMaterial(int m, bool& noticeShown);
  void loadNoiseVolume(bool& noticeShown);
  // Runs one pass, timed into seconds[pass] when seconds is set.
  void runPass(FramePass pass, void (ShadowDemo::*render)(), double* seconds);

  // The data views (data_views.cpp): their shaders, loaded with the
  // others but optional; the lit pass's state for part `part` in view v,
  // false (nothing pending) when v's shader did not load; the distance
  // cube's inset.
  void loadDataViewShaders();
  bool applyDataViewState(unsigned part, DemoView v);
  void renderDistanceInset();

  DeviceFence fence;
  bool timedLastFrame = false;
  ShaderHandle dataViewShaders[static_cast<int>(DemoView::Count)] = {};
};
