// preview_scene RUN_DIR OUT.png X Y Z YAW PITCH TIME [WIDTH HEIGHT [OPTIONS]]
// Draws the castle on the Direct3D 9 device the way the demo's frame does
// (distances to the light into a cube map, depth, the lit pass, the sky),
// from the run tree's model, textures, shaders and light path, with the
// light where the path puts it TIME seconds in, and writes the picture as a
// PNG. OPTIONS is "so" (self-shadowing and offset mapping, the default),
// "s", "o" or "-". Needs an X display (scripts/with-xvfb gives one).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/horizon_map.h"
#include "demo/lookup_cube.h"
#include "demo/noise_volume.h"
#include "demo/path_spline.h"
#include "framework/error_log.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/windows.h"
#include "render/d3d9_backend.h"
#include "render/device_mesh.h"
#include "render/device_setup.h"
#include "tools/common/png_output.h"
#include "util/math3d.h"

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

int fail(const char* what) {
  char* log = getErrorLogText();
  std::fprintf(stderr, "preview_scene: %s\n%s", what, log ? log : "");
  std::free(log);
  return 1;
}

struct Material {
  const char* colour;
  const char* height;
  float heightScale;
  float tileSize;
};
const Material kMaterials[3] = {{"brick01.dds", "brick01Bump.png", 0.12f, 512},
                                {"laying_rock7.dds", "laying_rock7Bump.png", 0.16f, 512},
                                {"StoneWall_1-4.dds", "StoneWall_1-4Bump.png", 0.16f, 256}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9 && argc != 11 && argc != 12) {
    std::fprintf(stderr, "usage: preview_scene RUN_DIR OUT.png X Y Z YAW PITCH TIME [WIDTH HEIGHT [OPTIONS]]\n");
    return 2;
  }
  const std::string run = argv[1];
  const Vector3 eye{float(std::atof(argv[3])), float(std::atof(argv[4])), float(std::atof(argv[5]))};
  const float yaw = float(std::atof(argv[6])), pitch = float(std::atof(argv[7])), time = float(std::atof(argv[8]));
  const int width = argc >= 11 ? std::atoi(argv[9]) : 800, height = argc >= 11 ? std::atoi(argv[10]) : 600;
  const std::string options = argc == 12 ? argv[11] : "so";
  const bool selfShadowing = options.find('s') != std::string::npos;
  const bool offsetMapping = options.find('o') != std::string::npos;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return 2;

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = "ScenePreview";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "ScenePreview", "preview", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                nullptr, nullptr);
  if (!window) return fail("no window");
  IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3D) return fail("no Direct3D");
  FramebufferFormat format;
  RECT client{0, 0, width, height};
  D3DPRESENT_PARAMETERS pp = makePresentParameters(format, client, false, 0);
  IDirect3DDevice9* device = nullptr;
  if (direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                             &device) != D3D_OK)
    return fail("no device");
  setDefaultDeviceStates(device);
  D3DCAPS9 caps;
  device->GetDeviceCaps(&caps);
  auto* renderer = new D3D9Backend(caps, device);
  renderer->acquireDefaultSurfaces();

  const std::string demo = run + "/Demo/", textures = run + "/Textures/";
  DeviceMesh mesh;
  if (!mesh.load((run + "/Models/SimpleCastle/Map.tmdl").c_str()) || mesh.parts.getCount() < 3)
    return fail("cannot read the model");
  if (!mesh.uploadBuffers(device)) return fail("cannot upload the model");
  PathSpline lightPath;
  if (!lightPath.load((demo + "lightPath.pth").c_str())) return fail("cannot read the light path");

  const char* shaderNames[7] = {"standard.shd", "offset.shd", "selfShadow.shd", "offsetSelfShadow.shd",
                                "distance.shd", "zOnly.shd", "sky.shd"};
  ShaderHandle shaders[7];
  for (int i = 0; i < 7; ++i) {
    shaders[i] = renderer->loadShader((demo + shaderNames[i]).c_str());
    if (shaders[i] < 0) return fail(shaderNames[i]);
  }
  TextureHandle distanceCube = renderer->addCubeRenderTarget(256, FORMAT_RGBA8, false);
  TextureHandle distanceDepth = renderer->addRenderTarget(256, 256, FORMAT_D16, false);
  TextureHandle baseTextures[3], normalMaps[3], horizonMaps[3];
  for (int m = 0; m < 3; ++m) {
    auto* heights = new ImageBuffer;
    if (!heights->load((textures + kMaterials[m].height).c_str(), true, 0)) return fail(kMaterials[m].height);
    auto* horizon = new VolumeBuffer;
    if (!computeHorizonMap(*horizon, *heights, 64, 64, 16, kMaterials[m].heightScale))
      return fail("horizon map");
    horizonMaps[m] = renderer->addVolumeTexture(horizon, TEX_KEEP_MIPMAPS);
    baseTextures[m] = renderer->loadTexture((textures + kMaterials[m].colour).c_str(), 0);
    normalMaps[m] = renderer->addTexture(heights, TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
    if (horizonMaps[m] < 0 || baseTextures[m] < 0 || normalMaps[m] < 0) return fail("material textures");
  }
  ImageBuffer* faces[6];
  for (ImageBuffer*& f : faces) f = new ImageBuffer;
  computeHorizonLookupFaces(faces, 256);
  TextureHandle lookupCube = renderer->addCubemap(faces);
  initNoise();
  auto* noiseBytes = static_cast<unsigned char*>(std::malloc(size_t(NOISE_VOLUME_SIZE) * NOISE_VOLUME_SIZE *
                                                             NOISE_VOLUME_SIZE));
  computeNoiseSlices(noiseBytes, 0, NOISE_VOLUME_SIZE);
  stretchNoiseBytes(noiseBytes, size_t(NOISE_VOLUME_SIZE) * NOISE_VOLUME_SIZE * NOISE_VOLUME_SIZE);
  auto* noise = new VolumeBuffer;
  noise->setPixels(noiseBytes, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, NOISE_VOLUME_SIZE, FORMAT_I8, true, false);
  TextureHandle noiseVolume = renderer->addVolumeTexture(noise, TEX_KEEP_MIPMAPS);

  Vector3 lightPos{0, 0, 0};
  lightPath.evaluate(time * 0.6f, &lightPos.x, 0, 3);

  // Distances to the light.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  renderer->pendingShader = shaders[4];
  renderer->apply();
  renderer->setShaderConstant3f("lightPos", lightPos);
  renderer->setShaderConstant1f("scale", 0.0003f);
  Matrix4 cubeProjection = perspectiveMatrix(1.5707964f, 1, 1, 3000);
  for (int face = 0; face < 6; ++face) {
    renderer->setRenderTarget(distanceCube, distanceDepth, face);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    Matrix4 view = cubemapViewMatrix(face);
    view.translate(-lightPos);
    renderer->setShaderConstant4x4f("view_proj_matrix", cubeProjection * view);
    mesh.draw(device);
  }
  renderer->resetRenderTarget();

  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  Matrix4 projection = perspectiveMatrix(1.5f, float(height) / float(width), 1, 10000);
  Matrix4 view = rotateZXY(-pitch, -yaw, 0);
  view.translate(-eye);
  renderer->pendingShader = shaders[5];
  renderer->pendingMask = MASK_DEPTH;
  renderer->apply();
  renderer->setShaderConstant4x4f("view_proj_matrix", projection * view);
  mesh.draw(device);

  for (int part = 0; part < 3; ++part) {
    renderer->pendingTexture[0] = baseTextures[part];
    renderer->pendingTexture[1] = normalMaps[part];
    if (selfShadowing) {
      renderer->pendingTexture[2] = lookupCube;
      renderer->pendingTexture[3] = horizonMaps[part];
      renderer->pendingTexture[4] = distanceCube;
      renderer->pendingShader = offsetMapping ? shaders[3] : shaders[2];
    } else {
      renderer->pendingTexture[2] = distanceCube;
      renderer->pendingShader = offsetMapping ? shaders[1] : shaders[0];
    }
    renderer->apply();
    renderer->setShaderConstant4x4f("view_proj_matrix", projection * view);
    renderer->setShaderConstant3f("lightPos", lightPos);
    renderer->setShaderConstant3f("camPos", eye);
    renderer->setShaderConstant1f("scale", 0.0003f);
    renderer->setShaderConstant1f("texWorldSize", kMaterials[part].tileSize);
    renderer->setShaderConstant1f("ambient", 0.14f);
    renderer->setShaderConstant1f("bias", 0.022f);
    mesh.getPart(unsigned(part))->draw(device);
  }

  static const float sky[12] = {-8000, 1200, -8000, 8000, 1200, -8000, 8000, 1200, 8000, -8000, 1200, 8000};
  Matrix4 rotation = rotateZXY(-pitch, -yaw, 0);
  renderer->pendingTexture[0] = noiseVolume;
  renderer->pendingShader = shaders[6];
  renderer->apply();
  renderer->setShaderConstant4x4f("view_proj_matrix", projection * rotation);
  renderer->setShaderConstant1f("time", time);
  device->SetFVF(D3DFVF_XYZ);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, sky, 12);

  IDirect3DSurface9* back = nullptr;
  device->GetRenderTarget(0, &back);
  IDirect3DSurface9* copy = nullptr;
  device->CreateOffscreenPlainSurface(UINT(width), UINT(height), D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (!back || !copy || device->GetRenderTargetData(back, copy) != D3D_OK) return fail("cannot read the picture");
  D3DLOCKED_RECT locked;
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rgb[(size_t(y) * width + x) * 3];
      out[0] = uint8_t(row[x] >> 16);
      out[1] = uint8_t(row[x] >> 8);
      out[2] = uint8_t(row[x]);
    }
  }
  copy->UnlockRect();
  copy->Release();
  back->Release();

  mesh.releaseBuffers();
  renderer->releaseDefaultSurfaces();
  renderer->releaseAll();
  delete renderer;
  device->Release();
  direct3D->Release();
  DestroyWindow(window);
  if (!writePng(argv[2], rgb, width, height, 3)) return fail("cannot write the picture");
  return 0;
}
