/*
 * Holds the Direct3D 9 interface, the device and the renderer from startup to teardown, and draws
 * text, presents frames and captures the screen through them. createDevice sets up the three in
 * that order and destroyDevice takes them down in reverse. A frame lies between beginScene and
 * presentFrame, which ends the scene before presenting; both use the device unchecked, so
 * createDevice must have succeeded first.
 */
#include "render/d3d9_application.h"

#include "framework/globals.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/win32/windows.h"
#include "platform/win32/win32_window.h"
#include "render/d3d9_backend.h"
#include "render/device_setup.h"
#include "render/screen_capture.h"
#include "render/text_drawing.h"

D3D9Application::~D3D9Application() { destroyDevice(); }

bool D3D9Application::createDevice() {
  FramebufferFormat format;
  selectFramebufferFormat(format);
  setRenderer<RenderBackend>(nullptr);

  direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (direct3D == nullptr) {
    MessageBoxA(window, "Couldn't initialize Direct3D\nMake sure you have DirectX 9.0 or later installed.",
                "Error", MB_ICONERROR);
    return false;
  }
  direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &deviceCaps);

  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  presentParameters = makePresentParameters(format, client, fullscreen, fullscreenRefreshRate);

  if (FAILED(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentParameters, &device)) ||
      device == nullptr) {
    // With device null, destroyDevice skips its release and onResize returns early; direct3D stays
    // set until destroyDevice releases it.
    device = nullptr;
    // The layer can often say what is missing, which helps more than the
    // general words.
    const char* cause = d3d9DeviceFailureText();
    MessageBoxA(window, cause[0] != '\0' ? cause : "Couldn't create Direct3D device interface.", "Error",
                MB_ICONERROR);
    return false;
  }
  setDefaultDeviceStates(device);
  setRenderer<RenderBackend>(new D3D9Backend(deviceCaps, device));
  // Programs translated at an earlier start are read back, not translated
  // again.
  std::string caches = win32CacheFolder();
  // Without a cache folder the shader cache is not set up here, and startup still succeeds.
  if (!caches.empty()) d3dx9UseShaderCache((caches + "/horizon-demo").c_str());
  return true;
}

bool D3D9Application::destroyDevice() {
  // The renderer was built on the device, so it must let go of its resources before the device is
  // released. Nulling each pointer makes a second call, such as the destructor's, do nothing.
  if (renderer != nullptr) {
    renderer->releaseAll();
    delete renderer;
    setRenderer<RenderBackend>(nullptr);
  }
  if (device != nullptr) {
    device->Release();
    device = nullptr;
  }
  if (direct3D != nullptr) {
    direct3D->Release();
    direct3D = nullptr;
  }
  return true;
}

bool D3D9Application::beginScene() { return SUCCEEDED(device->BeginScene()); }

bool D3D9Application::renderFrame() { return false; }

bool D3D9Application::presentFrame() {
  device->EndScene();
  return SUCCEEDED(device->Present(nullptr, nullptr, nullptr, nullptr));
}

bool D3D9Application::onResize(int width, int height) {
  // A resize without a device has nothing to reset and counts as success.
  if (device == nullptr) return true;
  return resetDevice(device, *static_cast<D3D9Backend*>(renderer), presentParameters, width, height);
}

void D3D9Application::drawText(const char* text, float x, float y, float charWidth, float charHeight, float red,
                               float green, float blue) {
  drawTextQuads(device, font, text, x, y, charWidth, charHeight, red, green, blue);
}

bool D3D9Application::captureScreen(ImageBuffer& image) {
  POINT origin = {0, 0};
  // Turns the client corner into screen coordinates: a client area starting at (100, 50) on the
  // screen gives origin (100, 50).
  ClientToScreen(window, &origin);
  return captureClientArea(device, origin.x, origin.y, clientWidth, clientHeight, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), image);
}
