// D3D9Application: the Direct3D 9 layer between the window-independent
// Application and the demo.
//
// It creates the Direct3D object and the device for the application's
// window, keeps the adapter's capabilities, creates the renderer (a
// D3D9Backend), brackets each frame with BeginScene/EndScene and Present,
// resets the device when the client area changes (every renderer handle
// stays valid), draws text from the bitmap font and captures the client
// area from the front buffer.
#pragma once

#include "framework/application.h"
#include "platform/d3d9/d3d9.h"

class D3D9Application : public Application {
 public:
  D3D9Application() = default;
  ~D3D9Application() override;

  // The Direct3D object, the device for `window` and the renderer; false
  // after telling the user with a message box.
  bool createDevice() override;
  // Releases the renderer's objects, the renderer, the device and the
  // Direct3D object; always true.
  bool destroyDevice() override;
  bool beginScene() override;
  // Draws nothing; the demo draws its frame here.
  bool renderFrame() override;
  bool presentFrame() override;
  // Resets the device to the new client size; nothing without a device.
  // False when the device cannot hold a back buffer that large.
  bool onResize(int width, int height) override;
  // Text in client-area units, one textured quad per character (the caller
  // binds the font texture and sets blending first).
  void drawText(const char* text, float x, float y, float charWidth, float charHeight, float red, float green,
                float blue) override;
  // The client area as the screen shows it: FORMAT_RGB8, red first, row 0
  // at the top.
  bool captureScreen(ImageBuffer& image) override;

  D3DCAPS9 deviceCaps = {};
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS presentParameters = {};
};
