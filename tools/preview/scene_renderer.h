// The castle drawn on the Direct3D 9 device the way the demo's frame draws
// it: distances to the light into a cube map, depth only, the lit pass with
// one of the four lit programs, the sky. It reads the model, textures,
// shaders and light path of a run tree and computes the horizon maps, the
// lookup cube and the noise volume itself. For previews and benchmarks; it
// needs an X display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/path_spline.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/windows.h"
#include "render/device_mesh.h"
#include "render/render_handles.h"
#include "util/math3d.h"

class D3D9Backend;

struct SceneView {
  Vector3 eye{800, -310, -800};
  float yaw = 0.5f, pitch = 0.0f;
  float time = 0.0f;  // seconds along the light path
  bool selfShadowing = true, offsetMapping = true;
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // False, with the reason in `error`, when the device or a file fails.
  bool open(const std::string& runDir, int width, int height, std::string& error);
  // The passes of one frame, up to the sky.
  void drawDistanceCube(const Vector3& lightPos);
  void drawScene(const SceneView& view, const Vector3& lightPos);
  void drawFrame(const SceneView& view);
  Vector3 lightPosition(float time) const;
  // Waits for the device and copies the back buffer as R, G, B rows.
  bool readPixels(std::vector<uint8_t>& rgb);

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void close();

  int width_ = 0, height_ = 0;
  HWND window_ = nullptr;
  IDirect3D9* direct3D_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3D9Backend* renderer_ = nullptr;
  DeviceMesh mesh_;
  bool meshUploaded_ = false;
  PathSpline lightPath_;
  ShaderHandle shaders_[7] = {};
  TextureHandle distanceCube_ = -1, distanceDepth_ = -1, lookupCube_ = -1, noiseVolume_ = -1;
  TextureHandle baseTextures_[3] = {}, normalMaps_[3] = {}, horizonMaps_[3] = {};
};
