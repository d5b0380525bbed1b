// Counts, every frame it is asked to, the castle's pixels where the horizon
// map's self-shadow term and the exact one disagree, on the device.
//
// The surfaces are drawn into a class target the size of the window (the
// difference view's colours, its classes in alpha) with the window's depth
// buffer. A pass then sums the classes of blocks of that target into a
// small float target, 64 x 64, whose pixels are read back: exact counts for
// the cost of one small readback. There are two such targets, used in turn,
// and a frame's counts are read at the next measured frame, when the device
// has long finished them, so the frame does not wait for its own.
#pragma once

#include <vector>

#include "framework/render_handles.h"

class RenderBackend;
struct IDirect3DDevice9;
struct IDirect3DSurface9;

struct DifferenceCount {
  long covered = 0;          // pixels of the castle
  long horizonLit = 0;       // the horizon map lights what the exact march shadows
  long horizonShadowed = 0;  // the exact march lights what the horizon map shadows

  long disagreeing() const { return horizonLit + horizonShadowed; }
  // The share of the castle's pixels that disagree, in percent; 0 for none.
  double percent() const { return covered > 0 ? 100.0 * static_cast<double>(disagreeing()) / covered : 0; }
};

class DifferenceMeter {
 public:
  static constexpr int kBlockTargetSize = 64;

  DifferenceMeter() = default;
  DifferenceMeter(const DifferenceMeter&) = delete;
  DifferenceMeter& operator=(const DifferenceMeter&) = delete;
  ~DifferenceMeter();

  // Makes the targets the first time it is called (nothing is made for a
  // demo that never counts); `countShader` is "differenceCount.shd". False
  // when the renderer cannot make them, then and on every later call.
  bool ensure(RenderBackend* renderer, IDirect3DDevice9* device, ShaderHandle countShader);
  // Releases the readback surface and forgets the targets, which the
  // renderer releases with everything else when its device goes.
  void release();
  bool ready() const { return classTarget != TEXTURE_NONE; }

  // Collects the counts of the frame measured before, then makes the class
  // target the render target and clears it; draw the surfaces in between.
  void beginSurfaces();
  // Back to the window; draws the class target's colours there when `show`;
  // then counts the classes.
  void endSurfaces(bool show);
  // Reads the counts of the last measured frame now, waiting for the
  // device; false when there is none outstanding or the readback fails.
  bool collect();

  // The counts of the last frame read back.
  const DifferenceCount& latest() const { return latestCount; }
  // With keepHistory, every frame's counts in the order measured.
  bool keepHistory = false;
  std::vector<DifferenceCount> history;

 private:
  void drawQuad();

  RenderBackend* renderer = nullptr;
  IDirect3DDevice9* device = nullptr;
  ShaderHandle countShader = SHADER_NONE;
  TextureHandle classTarget = TEXTURE_NONE;
  TextureHandle blockTargets[2] = {TEXTURE_NONE, TEXTURE_NONE};
  IDirect3DSurface9* readback = nullptr;
  int nextTarget = 0;
  bool outstanding = false;  // blockTargets[1 - nextTarget] holds counts not yet read
  bool failed = false;
  DifferenceCount latestCount;
};
