// ShadowDemo: the horizon-mapping demo on top of the framework.
//
// It owns the three options (self-shadowing, offset mapping, moving light),
// the view drawn, the scene mesh, the light and its path, and the frame:
// renderFrame runs the five passes (frame_passes.cpp) with the lit pass's
// state (lit_pass.h) and the resources (demo_resources.h). Its own keys and
// console commands are in demo_controls.cpp, the distance cube view's inset
// in distance_inset.cpp. What a measuring tool or a test changes, it
// changes through the operations below.
#pragma once

#include "demo/demo_resources.h"
#include "demo/demo_views.h"
#include "demo/device_mesh.h"
#include "demo/difference_meter.h"
#include "demo/lit_pass.h"
#include "demo/material_table.h"
#include "demo/pass_timings.h"
#include "demo/path_spline.h"
#include "demo/self_shadow_modes.h"
#include "render/d3d9_application.h"
#include "render/device_fence.h"
#include "util/math3d.h"

// The menu's three switches; all on at the start.
struct DemoOptions {
  bool selfShadowing = true;
  bool offsetMapping = true;
  bool movingLight = true;
};

class ShadowDemo : public D3D9Application {
 public:
  ShadowDemo();
  ~ShadowDemo() override;

  void buildMenus() override;
  bool initialize() override;
  bool createDevice() override;
  bool shutdown() override;
  bool loadResources() override;
  bool unloadResources() override;
  bool renderFrame() override;
  void resetView() override;
  // The pass-timings overlay, while it is on.
  void appendStatusText(TextBuffer& text) override;
  // The demo's keys and console commands (demo_controls.cpp): the next
  // and the previous view, the pass timings and the self-shadowing mode;
  // "view", "view NAME", "shadows", "shadows NAME" and "timings on|off".
  void onKeyAction(int index) override;
  bool executeApplicationCommand(const char* name, Tokenizer& arguments, TextBuffer& reply) override;

  const DemoOptions& options() const { return demoOptions; }
  void setOptions(const DemoOptions& next) { demoOptions = next; }

  // The view the lit pass draws; Lit is the ordinary frame.
  void setView(DemoView next);
  DemoView currentView() const { return view; }

  // How the bumps shadow themselves. NearFar needs the far-only horizon
  // maps, read from their caches or computed (with the precompute notice)
  // the first time the mode is chosen; false, leaving the mode as it was,
  // when they cannot be had.
  bool setShadowMode(SelfShadowMode next);
  SelfShadowMode currentShadowMode() const { return shadowMode; }
  // How far mode `mode` marches the near field, in texels (kNearReach and
  // kFarOnlyNearReach at the start). A new reach for NearFar makes its
  // far-only maps again, at once while it is the mode: false, and the Near
  // mode, when they cannot be had. False for Horizon, which marches none.
  bool setNearReach(SelfShadowMode mode, int texels);
  int nearReach(SelfShadowMode mode) const;

  // Where the light stands; with the light moving, each frame moves it.
  const Vector3& lightPosition() const { return lightPos; }
  void setLightPosition(const Vector3& at) { lightPos = at; }

  // The live pass-timings overlay, each pass timed as timePasses says.
  bool passTimingsShown() const { return showPassTimings; }
  void showPassTimingsOverlay(bool on) { showPassTimings = on; }
  const PassTimings& livePassTimings() const { return passTimings; }

  // With `seconds` (PASS_COUNT values), the device finishes its work
  // before and after each pass and each pass's seconds go there, until it
  // is called with null.
  // With cpuSeconds too, each pass's process CPU time (every thread, the
  // device's included) goes there: on a machine shared with other work
  // it varies much less than the time on the clock.
  void timePasses(double* seconds, double* cpuSeconds = nullptr) {
    passSeconds = seconds;
    passCpuSeconds = seconds != nullptr ? cpuSeconds : nullptr;
  }
  // Waits until the device has finished everything issued so far.
  void finishDevice();

  // Counts the disagreeing pixels in every frame, whatever the view (the
  // difference view always counts them); with a material's number, that
  // material's surfaces only, -1 for all. The count is read from
  // differenceMeter.
  void measureDifference(bool on, int material = -1);
  DifferenceMeter& differenceMeter() { return difference; }
  // How far the exact march walks, in texels.
  void setExactMarchReach(float texels) { litPass.exactMarchReach = texels; }

  // Gives material m other heights: a FORMAT_I8 image becomes its normal
  // map and its horizon map (computed, not cached). False, changing
  // nothing, for a material outside the list or an image of another format.
  bool replaceMaterialHeights(int m, const ImageBuffer& heights);

  // The parts of the scene mesh; 0 without a model.
  unsigned meshPartCount() const;
  // Whether the last resource load took images prepared on the prefetch's
  // thread (the first one of a run does).
  bool resourcesPrefetched() const { return resources.tookPrefetched(); }

 private:
  // The frame's five passes, in the order renderFrame runs them.
  void renderDistanceCube();
  void renderZOnly();
  void renderLighting();
  void renderSky();
  void renderLightSprite();

  // Draws every part of the mesh with the state already applied.
  void drawAllParts();
  // The lit pass's surfaces as view v draws them, each part with its state.
  void drawSurfaces(DemoView v, int onlyPart = -1);
  LitFrame litFrame() const;
  // Runs one pass, timed into seconds[pass] when seconds is set.
  void runPass(FramePass pass, void (ShadowDemo::*render)(), double* seconds);
  // The distance cube's six faces as an inset with the light's position.
  void renderDistanceInset();

  DemoOptions demoOptions;
  DemoView view = DemoView::Lit;
  SelfShadowMode shadowMode = SelfShadowMode::Near;
  Vector3 lightPos = {0, 0, 0};
  PathSpline lightPath;
  DeviceMesh* mesh = nullptr;
  DemoResources resources;
  bool prefetchStarted = false;  // once per run: later devices load as they always did
  LitPass litPass;
  bool countDifference = false;
  int countedMaterial = -1;
  DifferenceMeter difference;
  // The demo's key bindings, listed after the framework's on the Controls
  // page; their defaults (F2, F3, F4, F5) come back on every run.
  int keyNextView;
  int keyPreviousView;
  int keyPassTimings;
  int keyShadowMode;
  bool showPassTimings = false;
  PassTimings passTimings;
  double* passSeconds = nullptr;
  double* passCpuSeconds = nullptr;
  DeviceFence fence;
  bool timedLastFrame = false;
};
