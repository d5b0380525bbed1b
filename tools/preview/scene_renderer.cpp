/*
 * Creates a Direct3D 9 device on a hidden window, loads or computes what the castle's frame needs,
 * and draws that frame. open() has to succeed before any drawing or reading, since those methods
 * use the stored device, mesh and handles directly. For each frame the light's position is found
 * from the time, the distance cube is filled from there, and the scene is then drawn to the back
 * buffer with shaders that read the cube. The picture is fetched by copying the back buffer and is
 * not presented. The destructor releases whatever open() had created, also after a failure half
 * way.
 */
#include "tools/preview/scene_renderer.h"

#include <cstdlib>

#include "demo/horizon_map.h"
#include "demo/lookup_cube.h"
#include "demo/noise_volume.h"
#include "framework/error_log.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "render/d3d9_backend.h"
#include "render/device_setup.h"

namespace {

// Default handling is enough: the picture is read from the back buffer, so no message has to draw
// anything.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The file names are relative to the run tree's Textures folder. heightScale goes into the horizon
// map computation, tileSize to the lit shaders as texWorldSize.
struct Material {
  const char* colour;
  const char* height;
  float heightScale;
  float tileSize;
};
// Entry i belongs to mesh part i, so the order has to follow the parts of the model.
const Material kMaterials[3] = {{"brick01.dds", "brick01Bump.png", 0.12f, 512},
                                {"laying_rock7.dds", "laying_rock7Bump.png", 0.16f, 512},
                                {"StoneWall_1-4.dds", "StoneWall_1-4Bump.png", 0.16f, 256}};
const char* const kShaderNames[7] = {"standard.shd", "offset.shd", "selfShadow.shd", "offsetSelfShadow.shd",
                                     "distance.shd", "zOnly.shd", "sky.shd"};
// Indices into shaders_, which open() fills in the order of kShaderNames; the two lists have to
// change together.
enum { kStandard, kOffset, kSelfShadow, kOffsetSelfShadow, kDistance, kZOnly, kSky };

// Returns false in every case, so that open() can report and leave in one statement. The log text
// is a heap copy that has to be freed here.
bool failWith(std::string& error, const std::string& what) {
  char* log = getErrorLogText();
  error = what + (log && *log ? std::string("\n") + log : std::string());
  std::free(log);
  return false;
}

}  // namespace

SceneRenderer::~SceneRenderer() { close(); }

// Goes from dependents to owners: mesh buffers and renderer resources before the device, the
// device before Direct3D, the window last. Every step is guarded and then reset, so a partly
// opened object or a second call is fine.
void SceneRenderer::close() {
  if (meshUploaded_) mesh_.releaseBuffers();
  meshUploaded_ = false;
  if (renderer_) {
    renderer_->releaseAll();
    delete renderer_;
    renderer_ = nullptr;
  }
  if (device_) device_->Release();
  device_ = nullptr;
  if (direct3D_) direct3D_->Release();
  direct3D_ = nullptr;
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

bool SceneRenderer::open(const std::string& run, int width, int height, std::string& error) {
  width_ = width;
  height_ = height;
  // A window class is registered once per process and a second registration would fail, so the
  // flag is shared by all SceneRenderer objects.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = "ScenePreview";
    registered = RegisterClassA(&windowClass) != 0;
  }
  // A popup has no border, so its client area is exactly width by height; without WS_VISIBLE it
  // stays hidden.
  window_ = CreateWindowExA(0, "ScenePreview", "preview", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                            nullptr, nullptr);
  if (!window_) return failWith(error, "no window");
  direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3D_) return failWith(error, "no Direct3D");
  RECT client{0, 0, width, height};
  D3DPRESENT_PARAMETERS pp = makePresentParameters(FramebufferFormat(), client, false, 0);
  if (direct3D_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                              &pp, &device_) != D3D_OK)
    return failWith(error, "no device");
  setDefaultDeviceStates(device_);
  D3DCAPS9 caps;
  device_->GetDeviceCaps(&caps);
  renderer_ = new D3D9Backend(caps, device_);

  const std::string demo = run + "/Demo/", textures = run + "/Textures/";
  // drawScene() draws parts 0 to 2 without looking at the count, so a model with fewer is refused
  // here.
  if (!mesh_.load((run + "/Models/SimpleCastle/Map.tmdl").c_str()) || mesh_.parts.getCount() < 3)
    return failWith(error, "cannot read the model");
  if (!mesh_.uploadBuffers(device_)) return failWith(error, "cannot upload the model");
  meshUploaded_ = true;
  if (!lightPath_.load((demo + "lightPath.pth").c_str())) return failWith(error, "cannot read the light path");
  for (int i = 0; i < 7; ++i) {
    shaders_[i] = renderer_->loadShader((demo + kShaderNames[i]).c_str());
    if (shaders_[i] < 0) return failWith(error, kShaderNames[i]);
  }
  distanceCube_ = renderer_->addCubeRenderTarget(256, FORMAT_RGBA8, false);
  // One depth surface serves all six cube faces; it has their size and is cleared before each.
  distanceDepth_ = renderer_->addRenderTarget(256, 256, FORMAT_D16, false);
  for (int m = 0; m < 3; ++m) {
    auto* heights = new ImageBuffer;
    if (!heights->load((textures + kMaterials[m].height).c_str(), true, 0)) {
      delete heights;
      return failWith(error, kMaterials[m].height);
    }
    auto* horizon = new VolumeBuffer;
    // The horizon map is computed while the heights still belong to this function. Afterwards the
    // image is handed to addTexture() and neither used nor deleted here.
    computeHorizonMap(*horizon, *heights, 64, 64, 16, kMaterials[m].heightScale);
    horizonMaps_[m] = renderer_->addVolumeTexture(horizon, TEX_KEEP_MIPMAPS);
    baseTextures_[m] = renderer_->loadTexture((textures + kMaterials[m].colour).c_str(), 0);
    normalMaps_[m] = renderer_->addTexture(heights, TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
    if (horizonMaps_[m] < 0 || baseTextures_[m] < 0 || normalMaps_[m] < 0)
      return failWith(error, "material textures");
  }
  ImageBuffer* faces[6];
  for (ImageBuffer*& f : faces) f = new ImageBuffer;
  computeHorizonLookupFaces(faces, 256);
  lookupCube_ = renderer_->addCubemap(faces);
  initNoise();
  const size_t noiseBytes = size_t(NOISE_VOLUME_SIZE) * NOISE_VOLUME_SIZE * NOISE_VOLUME_SIZE;
  auto* bytes = static_cast<unsigned char*>(std::malloc(noiseBytes));
  if (!bytes) return failWith(error, "out of memory");
  computeNoiseSlices(bytes, 0, NOISE_VOLUME_SIZE);
  stretchNoiseBytes(bytes, noiseBytes);
  auto* noise = new VolumeBuffer;
  noise->setPixels(bytes, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, FORMAT_I8, true, false);
  noiseVolume_ = renderer_->addVolumeTexture(noise, TEX_KEEP_MIPMAPS);
  // A negative handle means failure. These four are checked together, after the last has been
  // made.
  if (distanceCube_ < 0 || distanceDepth_ < 0 || lookupCube_ < 0 || noiseVolume_ < 0)
    return failWith(error, "render targets or precomputed textures");
  return true;
}

Vector3 SceneRenderer::lightPosition(float time) const {
  Vector3 p{0, 0, 0};
  // The light covers 0.6 path units per second, so time 10 evaluates the path at 6. The result
  // goes to x, y and z as three consecutive floats.
  lightPath_.evaluate(time * 0.6f, &p.x, 0, 3);
  return p;
}

void SceneRenderer::drawDistanceCube(const Vector3& lightPos) {
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  renderer_->pendingShader = shaders_[kDistance];
  renderer_->apply();
  renderer_->setShaderConstant3f("lightPos", lightPos);
  // Has to equal the scale set in drawScene(), or stored and compared distances would differ. The
  // far plane gives 3000 * 0.0003 = 0.9.
  renderer_->setShaderConstant1f("scale", 0.0003f);
  // 1.5707964 is 90 degrees; with aspect 1 the six views meet at their edges and cover every
  // direction.
  const Matrix4 projection = perspectiveMatrix(1.5707964f, 1, 1, 3000);
  for (int face = 0; face < 6; ++face) {
    renderer_->setRenderTarget(distanceCube_, distanceDepth_, face);
    // White is the largest storable value, so directions in which nothing is drawn count as
    // farthest from the light.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    Matrix4 view = cubemapViewMatrix(face);
    view.translate(-lightPos);
    renderer_->setShaderConstant4x4f("view_proj_matrix", projection * view);
    mesh_.draw(device_);
  }
  // Without this, the clear and the passes of drawScene() would go to the last cube face instead
  // of the back buffer.
  renderer_->resetRenderTarget();
}

void SceneRenderer::drawScene(const SceneView& v, const Vector3& lightPos) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  const Matrix4 projection = perspectiveMatrix(1.5f, float(height_) / float(width_), 1, 10000);
  // Kept apart from the view matrix because the sky needs the rotation without the eye's
  // translation.
  const Matrix4 rotation = rotateZXY(-v.pitch, -v.yaw, 0);
  Matrix4 view = rotation;
  view.translate(-v.eye);
  // Depth goes first, without colour, so that the lit shaders need not run for hidden surfaces.
  // Both passes use the same matrix product, which keeps their depths equal.
  renderer_->pendingShader = shaders_[kZOnly];
  renderer_->pendingMask = MASK_DEPTH;
  renderer_->apply();
  renderer_->setShaderConstant4x4f("view_proj_matrix", projection * view);
  mesh_.draw(device_);

  for (int part = 0; part < 3; ++part) {
    renderer_->pendingTexture[0] = baseTextures_[part];
    renderer_->pendingTexture[1] = normalMaps_[part];
    // The distance cube's slot depends on the shader: 4 with self-shadowing, after the lookup cube
    // and horizon map, otherwise 2.
    if (v.selfShadowing) {
      renderer_->pendingTexture[2] = lookupCube_;
      renderer_->pendingTexture[3] = horizonMaps_[part];
      renderer_->pendingTexture[4] = distanceCube_;
      renderer_->pendingShader = shaders_[v.offsetMapping ? kOffsetSelfShadow : kSelfShadow];
    } else {
      renderer_->pendingTexture[2] = distanceCube_;
      renderer_->pendingShader = shaders_[v.offsetMapping ? kOffset : kStandard];
    }
    renderer_->apply();
    renderer_->setShaderConstant4x4f("view_proj_matrix", projection * view);
    renderer_->setShaderConstant3f("lightPos", lightPos);
    renderer_->setShaderConstant3f("camPos", v.eye);
    renderer_->setShaderConstant1f("scale", 0.0003f);
    renderer_->setShaderConstant1f("texWorldSize", kMaterials[part].tileSize);
    renderer_->setShaderConstant1f("ambient", 0.14f);
    renderer_->setShaderConstant1f("bias", 0.022f);
    mesh_.getPart(unsigned(part))->draw(device_);
  }

  // A horizontal square 1200 units above the eye. It is drawn with the rotation only, so it moves
  // along with the camera and is never reached.
  static const float sky[12] = {-8000, 1200, -8000, 8000, 1200, -8000, 8000, 1200, 8000, -8000, 1200, 8000};
  renderer_->pendingTexture[0] = noiseVolume_;
  renderer_->pendingShader = shaders_[kSky];
  renderer_->apply();
  renderer_->setShaderConstant4x4f("view_proj_matrix", projection * rotation);
  renderer_->setShaderConstant1f("time", v.time);
  device_->SetFVF(D3DFVF_XYZ);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, sky, 12);
}

void SceneRenderer::drawFrame(const SceneView& view) {
  Vector3 lightPos = lightPosition(view.time);
  // The cube has to be filled first, and from the same light position, because the lit shaders
  // read it.
  drawDistanceCube(lightPos);
  drawScene(view, lightPos);
}

bool SceneRenderer::readPixels(std::vector<uint8_t>& rgb) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData() needs a system-memory surface of the back buffer's size and format. The
  // chain stops at the first failure, leaving later pointers null and rgb untouched.
  bool ok = device_->GetRenderTarget(0, &back) == D3D_OK &&
            device_->CreateOffscreenPlainSurface(UINT(width_), UINT(height_), D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                 &copy, nullptr) == D3D_OK &&
            device_->GetRenderTargetData(back, copy) == D3D_OK;
  D3DLOCKED_RECT locked;
  if (ok) ok = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK;
  if (ok) {
    rgb.resize(size_t(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
      // Rows are found through Pitch, which may be larger than width * 4.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < width_; ++x) {
        uint8_t* out = &rgb[(size_t(y) * width_ + x) * 3];
        // Each pixel is a 32-bit A8R8G8B8 value: 0x00FF8040 gives 255, 128, 64.
        out[0] = uint8_t(row[x] >> 16);
        out[1] = uint8_t(row[x] >> 8);
        out[2] = uint8_t(row[x]);
      }
    }
    copy->UnlockRect();
  }
  if (copy) copy->Release();
  // GetRenderTarget() added a reference, which would otherwise keep the back buffer alive.
  if (back) back->Release();
  return ok;
}
