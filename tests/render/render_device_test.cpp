// The renderer on the real device, in a real window on a private X server:
// small scenes drawn and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/file_bytes.h"
#include "framework/error_log.h"
#include "framework/globals.h"
#include "image/image_buffer.h"
#include "platform/win32/windows.h"
#include "support/x_tools.h"
#include "render/d3d9_application.h"
#include "render/d3d9_backend.h"
#include "demo/device_mesh.h"
#include "support/pump_messages.h"
#include "util/math3d.h"

using namespace std::chrono_literals;

namespace {

// Draws small scenes through a D3D9Application and its D3D9Backend in a real window and compares
// pixels with expected colours. The fixture opens the window, creates the device before each test,
// and checks after it that no Direct3D object is left alive. A typical test fills the renderer's
// pending fields, calls apply to put them on the device, draws straight on the device, and calls
// readBack before presentFrame so that at can probe the copied pixels. The capture tests instead
// present first and then ask the application for an image of the screen. The window procedure
// keeps the global client size in step with WM_SIZE; tests that resize without touching the window
// set those globals themselves.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    clientWidth = LOWORD(lParam);
    clientHeight = HIWORD(lParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Gives an empty string for an empty log, so the index getCount() - 1 is never taken from zero and
// the result can be streamed into a failure message.
const char* lastEntry() { return errorLog.getCount() > 0 ? errorLog[errorLog.getCount() - 1] : ""; }

struct Color {
  int r, g, b;
};

// The tolerance is inclusive and applies to each channel on its own: with 2, (255,0,0) matches
// (253,2,0) but not (252,0,0).
bool near(Color a, Color b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string describe(Color c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// An RGBA8 image file of width x height whose pixel (x, y) is colour(x, y).
template <typename ColorOf>
std::string writeImageFile(const char* suffix, int width, int height, ColorOf colour) {
  ImageBuffer image;
  auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * height * 4));
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      Color c = colour(x, y);
      // Rows are packed without padding, four bytes a pixel: in a 4-wide image, pixel (1, 2)
      // starts at byte (2 * 4 + 1) * 4 = 36.
      unsigned char* p = block + (y * width + x) * 4;
      p[0] = static_cast<unsigned char>(c.r);
      p[1] = static_cast<unsigned char>(c.g);
      p[2] = static_cast<unsigned char>(c.b);
      p[3] = 255;
    }
  }
  image.setPixels(block, width, height, FORMAT_RGBA8, true, false);
  std::string path = testFilePath(suffix);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be used
  // in a function returning a string. A failed save therefore still returns the path.
  EXPECT_TRUE(image.save(path.c_str(), true));
  return path;
}

// Its memory layout must match the vertex format set in drawQuad: three position floats, then one
// pair of texture coordinates, 20 bytes with no gaps. Adding or reordering a field means changing
// that format too.
struct TexturedVertex {
  float x, y, z, u, v;
};

class DeviceTest : public testing::Test {
 protected:
  // Runs once for the whole suite, since a class name can be registered only once at a time;
  // openWindow refers to the class by the same name.
  static void SetUpTestSuite() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = "RenderTest";
    RegisterClassA(&windowClass);
  }
  static void TearDownTestSuite() { UnregisterClassA("RenderTest", nullptr); }

  void SetUp() override { openWindow(100, 50, 640, 480); }

  // Leaves window, app, renderer and device ready for drawing. A test may call it again for
  // another window, but must first drop the old application and destroy the old window, because
  // both pointers are simply overwritten or replaced here.
  void openWindow(int x, int y, int width, int height) {
    window = CreateWindowExA(0, "RenderTest", "render", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << win32LastErrorText();
    ShowWindow(window, SW_SHOW);
    // Mapped on the server, and the window's messages about it handled.
    pumpMessagesUntil([] { return runCommand("xwininfo -name render").find("IsViewable") != std::string::npos; },
                      60s, nullptr, 20ms);
    // Any WM_SIZE still queued reaches the window procedure here, so the global client size is up
    // to date before the device is created.
    pumpWaitingMessages();
    app = std::make_unique<D3D9Application>();
    app->window = window;
    ASSERT_TRUE(app->createDevice());
    renderer = static_cast<D3D9Backend*>(app->renderer);
    device = app->device;
  }

  // The order matters: the device goes first, then the live objects are counted, and the window it
  // drew in is destroyed last. Tests that build their own application have already reset app, so
  // the middle step is skipped for them while the count still applies.
  void TearDown() override {
    for (const std::string& path : files) std::remove(path.c_str());
    if (app) {
      EXPECT_TRUE(app->destroyDevice());
      EXPECT_EQ(app->renderer, nullptr);
      app.reset();
    }
    // Every object the renderer made was released with the device.
    EXPECT_EQ(d3d9LiveObjectCount(), 0);
    if (window != nullptr) DestroyWindow(window);
    pumpWaitingMessages();
  }

  // With all three matrices at identity, fixed-function positions are taken as clip-space
  // coordinates, so drawQuad's numbers map directly to the viewport. The transforms stay on the
  // device between frames, but a device reset loses them.
  void identityTransforms() {
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
  }

  // A quad over the clip-space rectangle, texture coordinates 0..1.
  void drawQuad(float left, float top, float right, float bottom) {
    // The corners run clockwise from the top left, and the fan makes triangles 0-1-2 and 0-2-3.
    // Depth 0.5 lies in front of a buffer cleared to 1.0 and behind one cleared to 0.0, which one
    // test relies on.
    TexturedVertex quad[4] = {{left, top, 0.5f, 0, 0},
                              {right, top, 0.5f, 1, 0},
                              {right, bottom, 0.5f, 1, 1},
                              {left, bottom, 0.5f, 0, 1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    // The draw goes past the renderer, so whatever state is wanted must already have been put on
    // the device by apply. The vertices are read during the call, so a local array is enough.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex));
  }

  // Without rectangles, Clear fills the current viewport rather than the whole target; the capture
  // test uses this to paint just one corner.
  void clear(D3DCOLOR color) { device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0); }

  // The back buffer's pixels, read through a system-memory copy.
  void readBack() {
    D3DSURFACE_DESC desc;
    renderer->backBufferSurface->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
    // so this copy only works while the back buffer is A8R8G8B8.
    ASSERT_TRUE(SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                              D3DPOOL_SYSTEMMEM, &copy, nullptr)));
    ASSERT_TRUE(SUCCEEDED(device->GetRenderTargetData(renderer->backBufferSurface, copy)));
    D3DLOCKED_RECT locked;
    ASSERT_TRUE(SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
    pixelsWidth = static_cast<int>(desc.Width);
    pixelsHeight = static_cast<int>(desc.Height);
    pixels.assign(static_cast<size_t>(pixelsWidth) * pixelsHeight * 4, 0);
    // Copied row by row because the locked pitch may be larger than width * 4. The result in
    // pixels has no padding, which the arithmetic in at depends on.
    for (int y = 0; y < pixelsHeight; y++) {
      std::memcpy(&pixels[static_cast<size_t>(y) * pixelsWidth * 4],
                  static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch,
                  static_cast<size_t>(pixelsWidth) * 4);
    }
    copy->UnlockRect();
    copy->Release();
  }
  // A8R8G8B8 lies in memory as blue, green, red, alpha, so red is byte 2. Coordinates are not
  // range-checked, and readBack must have run first.
  Color at(int x, int y) const {
    const unsigned char* p = &pixels[(static_cast<size_t>(y) * pixelsWidth + x) * 4];
    return {p[2], p[1], p[0]};
  }

  // Expects the 4 x 4 quadrant texture stretched over the whole view. At 640 x 480 a texel covers
  // 160 x 120 pixels, so the probes fall at x 80 and 560 and y 60 and 420.
  void expectQuadrants(int width, int height, const char* when) {
    struct Probe {
      int x, y;
      Color colour;
    };
    // Texel centres of the 4 x 4 texture, where linear filtering gives the
    // texel itself.
    const Probe probes[] = {{width / 8, height / 8, {255, 0, 0}},
                            {width * 7 / 8, height / 8, {0, 255, 0}},
                            {width / 8, height * 7 / 8, {0, 0, 255}},
                            {width * 7 / 8, height * 7 / 8, {255, 255, 255}}};
    for (const Probe& p : probes) {
      Color seen = at(p.x, p.y);
      EXPECT_TRUE(near(seen, p.colour, 6)) << when << " at " << p.x << "," << p.y << ": " << describe(seen);
    }
  }

  // Returns the path it was given, so it can wrap the call that makes the file; TearDown then
  // removes it even when the test stops early.
  std::string track(std::string path) {
    files.push_back(path);
    return path;
  }

  HWND window = nullptr;
  std::unique_ptr<D3D9Application> app;
  // This and device are plain copies of the application's pointers. They are not updated by
  // app.reset(), so a test that resets app must use its own application's pointers or call
  // openWindow again.
  D3D9Backend* renderer = nullptr;
  IDirect3DDevice9* device = nullptr;
  // Holds the frame of the latest readBack, four bytes a pixel in blue, green, red, alpha order,
  // with pixelsWidth and pixelsHeight as its size.
  std::vector<unsigned char> pixels;
  int pixelsWidth = 0, pixelsHeight = 0;
  std::vector<std::string> files;
};

// Quadrants red, green / blue, white.
Color quadrantColor(int x, int y) {
  // The split is fixed at 2, so this gives equal quadrants only for a 4 x 4 image.
  if (y < 2) return x < 2 ? Color{255, 0, 0} : Color{0, 255, 0};
  return x < 2 ? Color{0, 0, 255} : Color{255, 255, 255};
}

TEST_F(DeviceTest, CreatedDeviceMatchesTheWindow) {
  // The back buffer is expected to have the full 640 x 480 passed to openWindow, with nothing
  // taken off for a window frame.
  EXPECT_EQ(app->presentParameters.BackBufferWidth, 640u);
  EXPECT_EQ(app->presentParameters.BackBufferHeight, 480u);
  EXPECT_EQ(app->presentParameters.AutoDepthStencilFormat, D3DFMT_D24X8);
  // The count is the device's own limit capped at 16: a limit of 8 gives 8, a limit of 32 gives
  // 16.
  EXPECT_EQ(renderer->textureUnitCount,
            std::min<int>(16, static_cast<int>(app->deviceCaps.MaxSimultaneousTextures)));
  EXPECT_GE(renderer->textureUnitCount, 5);
  EXPECT_NE(renderer->backBufferSurface, nullptr);
  EXPECT_NE(renderer->depthStencilSurface, nullptr);
}

TEST_F(DeviceTest, TextureLoadedFromAFileIsDrawn) {
  std::string path = track(writeImageFile(".png", 4, 4, quadrantColor));
  TextureHandle texture = renderer->loadTexture(path.c_str(), 0);
  ASSERT_NE(texture, TEXTURE_NONE) << lastEntry();
  EXPECT_TRUE(renderer->findTexture(texture)->mipmapped);
  app->beginScene();
  clear(0);
  identityTransforms();
  // The pending fields are only requests until apply sends them to the device. They return to
  // their defaults afterwards, so each draw has to state again what it needs.
  renderer->pendingTexture[0] = texture;
  // A value of -1 asks for no depth test.
  renderer->pendingDepthFunc = -1;
  renderer->apply();
  drawQuad(-1, 1, 1, -1);
  // Read before presenting, because what the back buffer holds after a present depends on the swap
  // effect.
  readBack();
  app->presentFrame();
  expectQuadrants(640, 480, "after loading");

  EXPECT_EQ(renderer->loadTexture("no-such-file.png", 0), TEXTURE_NONE);
  // rfind with start 0 tests for a prefix: it returns 0 only if the entry begins with this text.
  // The rest of the path differs between machines and is left uncompared.
  EXPECT_EQ(std::string(lastEntry()).rfind("Couldn't load \"no-such-file.png\": no such file (looked for /", 0),
            0u)
      << lastEntry();
}

TEST_F(DeviceTest, TextIsDrawnAtItsPositionsAndWidths) {
  // One glyph, 'A', covering the whole of a white font page.
  FileBytes font;
  font.u32(0);
  // Each of the 256 character codes gets a record of five floats, the width last. Only 'A' has a
  // width other than zero.
  for (int c = 0; c < 256; c++) {
    float width = c == 'A' ? 1.0f : 0.0f;
    font.f32(0).f32(0).f32(1).f32(1).f32(width);
  }
  std::string fontPath = track(testFilePath(".font"));
  font.write(fontPath);
  std::string pagePath = track(writeImageFile(".png", 8, 8, [](int, int) { return Color{255, 255, 255}; }));
  ASSERT_TRUE(app->loadFont(fontPath.c_str(), pagePath.c_str()));
  // The text width is in character units: "AA" is 2.0, and at a character width of 0.125 that
  // makes 0.25 of the client area.
  EXPECT_FLOAT_EQ(app->font.getTextWidth("AA", -1) * 0.125f, 0.25f);

  app->beginScene();
  clear(0);
  renderer->pendingTexture[0] = app->font.texture;
  renderer->pendingBlendSrc = RenderBackend::SRC_ALPHA;
  renderer->pendingBlendDst = RenderBackend::ONE_MINUS_SRC_ALPHA;
  renderer->pendingDepthFunc = -1;
  renderer->pendingMask = 30;
  renderer->apply();
  // Two lines: "A" at (0.25, 0.25), then "AA" 0.25 lower, a character being
  // 0.125 x 0.25 of the client area (80 x 120 pixels).
  app->drawText("A\nAA", 0.25f, 0.25f, 0.125f, 0.25f, 1.0f, 0.0f, 0.0f);
  readBack();
  app->presentFrame();
  struct Probe {
    int x, y;
    bool red;
  };
  // The first line's single glyph covers x 160 to 240 and y 120 to 240; the second line covers x
  // 160 to 320 and y 240 to 360. Probes sit two pixels inside the corners, such as (162,122) and
  // (318,358), and (280,180) shows that the first line has no second glyph.
  const Probe probes[] = {{200, 180, true},  {162, 122, true},  {238, 238, true},  {280, 180, false},
                          {150, 180, false}, {200, 110, false}, {200, 300, true},  {280, 300, true},
                          {318, 358, true},  {330, 300, false}, {200, 370, false}, {600, 400, false}};
  for (const Probe& p : probes) {
    Color expected = p.red ? Color{255, 0, 0} : Color{0, 0, 0};
    EXPECT_TRUE(near(at(p.x, p.y), expected)) << p.x << "," << p.y << ": " << describe(at(p.x, p.y));
  }
}

TEST_F(DeviceTest, DeviceMeshIsDrawn) {
  // Two indexed triangles over the left half of the view, white.
  auto* part = new DeviceMeshPart;
  const float positions[] = {-1, 1, 0.5f, 0, 1, 0.5f, 0, -1, 0.5f, -1, -1, 0.5f};
  const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  // Counts and sizes must agree with the arrays: 4 vertices of 12 bytes are the 48 bytes of
  // positions, and 6 indices of 2 bytes are the 12 bytes of indices.
  part->vertexCount = 4;
  part->vertexSize = 12;
  part->indexCount = 6;
  part->indexSize = 2;
  part->vertices = static_cast<unsigned char*>(std::malloc(sizeof positions));
  std::memcpy(part->vertices, positions, sizeof positions);
  part->indices = static_cast<unsigned char*>(std::malloc(sizeof indices));
  std::memcpy(part->indices, indices, sizeof indices);
  part->attributes.add({SEMANTIC_POSITION, DATA_FLOATS, 3, 0, 0});
  DeviceMesh mesh;
  mesh.parts.add(part);
  ASSERT_TRUE(mesh.uploadBuffers(device));

  app->beginScene();
  clear(0);
  identityTransforms();
  // Nothing is pending, so this puts the renderer's default states on the device before the mesh
  // draws.
  renderer->apply();
  mesh.draw(device);
  readBack();
  app->presentFrame();
  // The buffers belong to the device, so they are released before TearDown destroys it and counts
  // the live objects.
  mesh.releaseBuffers();
  // This point lies below the diagonal from (0,0) to (320,480) and the next one above it, so each
  // of the two triangles is probed once. The third is in the uncovered right half.
  EXPECT_TRUE(near(at(100, 240), Color{255, 255, 255})) << describe(at(100, 240));
  EXPECT_TRUE(near(at(310, 20), Color{255, 255, 255})) << describe(at(310, 20));
  EXPECT_TRUE(near(at(540, 240), Color{0, 0, 0})) << describe(at(540, 240));
}

TEST_F(DeviceTest, ResizeKeepsEveryHandleAndRemakesTheTargets) {
  std::string path = track(writeImageFile(".png", 4, 4, quadrantColor));
  TextureHandle texture = renderer->loadTexture(path.c_str(), 0);
  TextureHandle cube = renderer->addCubeRenderTarget(256, FORMAT_RGBA8, false);
  TextureHandle depth = renderer->addRenderTarget(256, 256, FORMAT_D16, false);
  // The last argument ties the target to the window's size: the 16 x 16 asked for gives way to 640
  // wide here and 1024 x 768 after the resize.
  TextureHandle screen = renderer->addRenderTarget(16, 16, FORMAT_RGBA8, true);
  ASSERT_NE(texture, TEXTURE_NONE);
  ASSERT_NE(cube, TEXTURE_NONE);
  ASSERT_NE(depth, TEXTURE_NONE);
  ASSERT_NE(screen, TEXTURE_NONE);
  EXPECT_EQ(renderer->findTexture(screen)->width, 640);
  // Kept only for comparison after the reset: an equal pointer shows that the image texture was
  // not loaded again.
  void* imageTexture = renderer->findTexture(texture)->texture;

  // The window itself is not resized, so no WM_SIZE updates these; they are set by hand to agree
  // with the call.
  clientWidth = 1024;
  clientHeight = 768;
  // Direct3D 9 refuses to reset a device while render targets or other default-pool resources are
  // alive, so these must be released and recreated around the reset while their handles stay the
  // same.
  app->onResize(1024, 768);

  EXPECT_EQ(app->presentParameters.BackBufferWidth, 1024u);
  EXPECT_EQ(app->presentParameters.BackBufferHeight, 768u);
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 1024u);
  EXPECT_EQ(viewport.Height, 768u);
  D3DSURFACE_DESC desc;
  renderer->backBufferSurface->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 1024u);
  EXPECT_EQ(desc.Height, 768u);

  // The image texture survived; the targets were made again at their sizes.
  EXPECT_EQ(renderer->findTexture(texture)->texture, imageTexture);
  auto* screenTexture = static_cast<IDirect3DTexture9*>(
      static_cast<IDirect3DBaseTexture9*>(renderer->findTexture(screen)->texture));
  screenTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 1024u);
  EXPECT_EQ(desc.Height, 768u);
  auto* cubeTexture = static_cast<IDirect3DCubeTexture9*>(
      static_cast<IDirect3DBaseTexture9*>(renderer->findTexture(cube)->texture));
  cubeTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 256u);
  // The depth target is checked through its surface: images[0] is read as an array of surface
  // pointers, and element 0 gives the size and format.
  static_cast<IDirect3DSurface9**>(renderer->findTexture(depth)->images[0])[0]->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Format, D3DFMT_D16);

  // Render into a cube face with the depth target, then draw the kept
  // texture in the window at the new size.
  app->beginScene();
  renderer->setRenderTarget(cube, depth, 3);
  clear(0xFF00FF00);
  // Without going back to the window's buffer, the next clear and the quad would land in the cube
  // face, and the quadrants would be missing from the read-back frame.
  renderer->resetRenderTarget();
  clear(0);
  identityTransforms();
  renderer->pendingTexture[0] = texture;
  renderer->apply();
  drawQuad(-1, 1, 1, -1);
  readBack();
  app->presentFrame();
  EXPECT_EQ(pixelsWidth, 1024);
  expectQuadrants(1024, 768, "after the reset");
}

TEST_F(DeviceTest, CaptureCopiesTheClientAreaAsShown) {
  app->beginScene();
  clear(D3DCOLOR_XRGB(0x33, 0x66, 0x99));
  D3DVIEWPORT9 corner = {0, 0, 100, 60, 0.0f, 1.0f};
  // Limits the second clear to the top left 100 x 60 pixels. Pixel (99,59) is thus the last red
  // one, and (100,0) already has the first clear's colour.
  device->SetViewport(&corner);
  clear(D3DCOLOR_XRGB(0xFF, 0x00, 0x00));
  app->presentFrame();
  pumpWaitingMessages();

  ImageBuffer image;
  ASSERT_TRUE(app->captureScreen(image));
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(image.format, FORMAT_RGB8);
  auto pixel = [&](int x, int y) {
    // The captured image has three bytes a pixel, red first, unlike the back buffer copy that at
    // reads. The background's three different channel values would reveal a swapped order.
    const unsigned char* p = image.pixels + (y * image.width + x) * 3;
    return Color{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(near(pixel(0, 0), Color{255, 0, 0})) << describe(pixel(0, 0));
  EXPECT_TRUE(near(pixel(99, 59), Color{255, 0, 0})) << describe(pixel(99, 59));
  EXPECT_TRUE(near(pixel(100, 0), Color{0x33, 0x66, 0x99})) << describe(pixel(100, 0));
  EXPECT_TRUE(near(pixel(639, 479), Color{0x33, 0x66, 0x99})) << describe(pixel(639, 479));
}

// A window reaching past the screen's edge is captured whole: the frame as
// drawn, not only the part the screen shows.
TEST_F(DeviceTest, CaptureOfAWindowPastTheScreenEdgeHoldsTheWholeFrame) {
  // SetUp has already opened a window at the usual place. It has to go first because openWindow
  // waits for a window by name, and the old one would satisfy that wait.
  app.reset();
  DestroyWindow(window);
  openWindow(1400, 1100, 640, 480);  // the screen is 1600 x 1200
  app->beginScene();
  clear(D3DCOLOR_XRGB(0, 0xFF, 0));
  app->presentFrame();
  pumpWaitingMessages();
  ImageBuffer image;
  ASSERT_TRUE(app->captureScreen(image));
  ASSERT_EQ(image.width, 640);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  int visibleWidth = GetSystemMetrics(SM_CXSCREEN) - origin.x;
  // These two checks guard the premise: the window must really straddle the screen's right edge.
  // With the client area starting at x 1400, 200 columns would be visible.
  ASSERT_GT(visibleWidth, 0);
  ASSERT_LT(visibleWidth, 640);
  const unsigned char* inside = image.pixels;
  // Ten pixels past the screen's edge in the top row; the last pixel, checked below, lies past the
  // bottom edge as well when the window stands where it was asked to.
  const unsigned char* outside = image.pixels + (visibleWidth + 10) * 3;
  EXPECT_EQ(inside[1], 0xFF);
  EXPECT_EQ(outside[1], 0xFF);
  const unsigned char* lastPixel = image.pixels + (static_cast<size_t>(image.height) * image.width - 1) * 3;
  EXPECT_EQ(lastPixel[1], 0xFF);
}

// An application that asks for another frame buffer than the default.
class RequestingApplication : public D3D9Application {
 public:
  explicit RequestingApplication(FramebufferFormat wanted) : request(wanted) {}
  // Replaces the whole proposed format, so fields a test leaves alone take FramebufferFormat's own
  // defaults rather than what the caller passed in.
  void selectFramebufferFormat(FramebufferFormat& format) override { format = request; }
  FramebufferFormat request;
};

TEST_F(DeviceTest, FramebufferRequestShapesTheDevice) {
  // Gives up the fixture's device but keeps its window, which the second application then draws
  // in. TearDown still destroys that window.
  app.reset();
  FramebufferFormat request;
  request.depthBits = 16;
  request.alphaBits = 0;
  RequestingApplication requesting(request);
  requesting.window = window;
  ASSERT_TRUE(requesting.createDevice());
  // The 16 depth bits give D16 where the default device has D24X8, and zero alpha bits give the X8
  // back buffer format.
  EXPECT_EQ(requesting.presentParameters.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_EQ(requesting.presentParameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  D3DSURFACE_DESC desc;
  static_cast<D3D9Backend*>(requesting.renderer)->depthStencilSurface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  requesting.destroyDevice();
}

TEST_F(DeviceTest, RefusedDeviceIsReportedInAnErrorBox) {
  app.reset();
  // Stays set for the rest of the process. The box's text is looked for on standard error, so
  // capturing starts before createDevice.
  setenv("HD_AUTO_MESSAGE_BOX", "1", 1);
  FramebufferFormat request;
  request.samples = 4;  // this device does not multisample
  RequestingApplication refused(request);
  refused.window = window;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(refused.createDevice());
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("Error: Couldn't create Direct3D device interface."), std::string::npos) << told;
  EXPECT_EQ(refused.device, nullptr);
  EXPECT_EQ(refused.renderer, nullptr);
  // Destroying after a refused creation must succeed with nothing to release.
  EXPECT_TRUE(refused.destroyDevice());
}

// Binary mode writes the line ends as given, and the file is closed before returning so the shader
// loader sees all of it.
void writeText(const std::string& path, const char* text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs(text, file);
  std::fclose(file);
}

TEST_F(DeviceTest, CompiledShaderFileDrawsWithItsNamedConstants) {
  std::string path = track(testFilePath(".shd"));
  writeText(path,
            "Text before the first marker is not a program.\n"
            "[Vertex shader]\n"
            "float4x4 view_proj_matrix;\n"
            "float4 main(float4 position : POSITION) : POSITION { return mul(view_proj_matrix, position); }\n"
            "[Fragment shader]\n"
            "float4 tint;\n"
            "float scale;\n"
            "float4 main() : COLOR { return tint * scale; }\n");
  ShaderHandle shader = renderer->loadShader(path.c_str());
  ASSERT_NE(shader, SHADER_NONE) << lastEntry();
  ShaderRecord* record = renderer->findShader(shader);
  // The stages written in the high-level language come with tables that map constant names to
  // registers; the assembled programs in the next test have none.
  EXPECT_NE(record->vertexConstants, nullptr);
  EXPECT_NE(record->pixelConstants, nullptr);

  app->beginScene();
  clear(0);
  renderer->pendingShader = shader;
  renderer->pendingDepthFunc = -1;
  renderer->apply();
  // The matrix halves x and y, so the quad covers the middle of the view.
  Matrix4 half(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  // Constants are set between apply, which puts the shader on the device, and the draw that uses
  // them.
  renderer->setShaderConstant4x4f("view_proj_matrix", half);
  renderer->setShaderConstant4f("tint", Vector4{1.0f, 0.5f, 0.25f, 1.0f});
  renderer->setShaderConstant1f("scale", 0.8f);
  // A name that neither stage declares must have no effect; the colours checked below would show
  // it if it did.
  renderer->setShaderConstant1f("undeclared", 3.0f);
  drawQuad(-1, 1, 1, -1);
  readBack();
  app->presentFrame();
  // Tint times scale gives 1.0 * 0.8 * 255 = 204, then 102 and 51. The halved quad covers x 160 to
  // 480 and y 120 to 360, so (170,130) is just inside and (150,240) just outside.
  EXPECT_TRUE(near(at(320, 240), Color{204, 102, 51})) << describe(at(320, 240));
  EXPECT_TRUE(near(at(170, 130), Color{204, 102, 51})) << describe(at(170, 130));
  EXPECT_TRUE(near(at(150, 240), Color{0, 0, 0})) << describe(at(150, 240));
}

TEST_F(DeviceTest, AssembledShaderFileDrawsWithoutConstantTables) {
  std::string path = track(testFilePath(".shd"));
  writeText(path,
            "[Vertex shader]\n"
            "vs.1.1\n"
            "dcl_position v0\n"
            "mov oPos, v0\n"
            "[Fragment shader]\n"
            "ps.2.0\n"
            "def c0, 0, 1, 0, 1\n"
            "mov oC0, c0\n");
  ShaderHandle shader = renderer->loadShader(path.c_str());
  ASSERT_NE(shader, SHADER_NONE) << lastEntry();
  ShaderRecord* record = renderer->findShader(shader);
  EXPECT_NE(record->vertexShader, nullptr);
  EXPECT_NE(record->pixelShader, nullptr);
  EXPECT_EQ(record->vertexConstants, nullptr);
  EXPECT_EQ(record->pixelConstants, nullptr);

  app->beginScene();
  clear(0);
  renderer->pendingShader = shader;
  renderer->pendingDepthFunc = -1;
  renderer->apply();
  // This vertex program passes positions through unchanged, so the corners are given at half size
  // here and x 100 stays in the cleared area.
  drawQuad(-0.5f, 0.5f, 0.5f, -0.5f);
  readBack();
  app->presentFrame();
  EXPECT_TRUE(near(at(320, 240), Color{0, 255, 0})) << describe(at(320, 240));
  EXPECT_TRUE(near(at(100, 240), Color{0, 0, 0})) << describe(at(100, 240));
}

// One file, two programs: the define reaches both stages' preprocessor,
// and the program built without it is another one (its own constants).
TEST_F(DeviceTest, ADefineBuildsAnotherProgramFromTheSameFile) {
  std::string path = track(testFilePath(".shd"));
  writeText(path,
            "[Vertex shader]\n"
            "float4 main(float4 position : POSITION) : POSITION {\n"
            "#ifdef HALF\n"
            "  position.xy *= 0.5;\n"
            "#endif\n"
            "  return position;\n"
            "}\n"
            "[Fragment shader]\n"
            "#ifdef HALF\n"
            "float4 tint;\n"
            "float4 main() : COLOR { return tint; }\n"
            "#else\n"
            "float4 main() : COLOR { return float4(0.0, 1.0, 0.0, 1.0); }\n"
            "#endif\n");
  ShaderHandle plain = renderer->loadShader(path.c_str());
  ShaderHandle half = renderer->loadShader(path.c_str(), "HALF");
  ASSERT_NE(plain, SHADER_NONE) << lastEntry();
  ASSERT_NE(half, SHADER_NONE) << lastEntry();
  EXPECT_NE(plain, half);

  app->beginScene();
  // The plain program fills the view, so x 100 is green too. With the define the quad shrinks to x
  // 160 to 480, leaving the clear colour at x 100. The plain program doesn't declare tint, so
  // setting it there changes nothing.
  const struct {
    ShaderHandle shader;
    Color middle, edge;
  } cases[] = {{plain, {0, 255, 0}, {0, 255, 0}}, {half, {255, 0, 255}, {0, 0, 0}}};
  for (const auto& c : cases) {
    clear(0);
    renderer->pendingShader = c.shader;
    renderer->pendingDepthFunc = -1;
    renderer->apply();
    renderer->setShaderConstant4f("tint", Vector4{1.0f, 0.0f, 1.0f, 1.0f});
    drawQuad(-1, 1, 1, -1);
    readBack();
    EXPECT_TRUE(near(at(320, 240), c.middle)) << describe(at(320, 240));
    EXPECT_TRUE(near(at(100, 240), c.edge)) << describe(at(100, 240));
  }
  app->presentFrame();
}

TEST_F(DeviceTest, ShaderThatDoesNotCompileIsLoggedAndRefused) {
  std::string path = track(testFilePath(".shd"));
  writeText(path, "[Vertex shader]\nfloat4 main() : POSITION { return undefinedThing; }\n");
  // The log may already hold entries from earlier tests, so only growth is checked, not a fixed
  // count.
  unsigned before = errorLog.getCount();
  EXPECT_EQ(renderer->loadShader(path.c_str()), SHADER_NONE);
  EXPECT_GT(errorLog.getCount(), before);
  // The renderer is new for this test, so zero shows that the refused file left no shader behind.
  EXPECT_EQ(renderer->getShaderCount(), 0u);
}

// A 4 x 4 texture of one colour.
TextureHandle solidTexture(D3D9Backend& renderer, std::vector<std::string>& files, Color colour) {
  std::string path = writeImageFile(".png", 4, 4, [&](int, int) { return colour; });
  // Adds the file to the fixture's list for removal, since this function stands outside the
  // fixture.
  files.push_back(path);
  return renderer.loadTexture(path.c_str(), 0);
}

// A new or reset device has its depth test on and stages 1 and up disabled;
// the first apply must still set a request for no depth test and for
// stage 1 modulating, which the device does not hold.
TEST_F(DeviceTest, TheFirstApplyAfterCreationOrResetSetsStatesTheDeviceHoldsOtherwise) {
  TextureHandle red = solidTexture(*renderer, files, {255, 0, 0});
  TextureHandle green = solidTexture(*renderer, files, {0, 255, 0});
  ASSERT_NE(red, TEXTURE_NONE);
  ASSERT_NE(green, TEXTURE_NONE);
  for (const char* when : {"after creation", "after a reset"}) {
    if (std::string(when) == "after a reset") {
      clientWidth = 800;
      clientHeight = 600;
      app->onResize(800, 600);
    }
    app->beginScene();
    // A stored depth of 0 fails every depth test.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 0.0f, 0);
    identityTransforms();
    renderer->pendingDepthFunc = -1;
    // Both textures are a single colour, so the coordinates that reach each stage don't affect the
    // result.
    renderer->pendingTexture[0] = red;
    renderer->pendingTexture[1] = green;
    renderer->pendingColorCombine[1] = 1;  // red modulated by green: black
    renderer->apply();
    drawQuad(-1, 1, 1, -1);
    readBack();
    app->presentFrame();
    Color seen = at(pixelsWidth / 2, pixelsHeight / 2);
    EXPECT_TRUE(near(seen, Color{0, 0, 0})) << when << ": " << describe(seen);
    renderer->apply();  // the defaults, for the next round
  }
}

// Removing an object unbinds it, so the next one added in its slot is bound
// when asked for instead of being taken as bound already.
TEST_F(DeviceTest, AnObjectAddedInARemovedOnesSlotIsBound) {
  identityTransforms();
  auto drawAndRead = [&](TextureHandle texture, ShaderHandle shader) {
    app->beginScene();
    // Blue is none of the colours drawn in this test, so a draw that leaves no mark can't pass for
    // a correct one.
    clear(0xFF0000FF);
    renderer->pendingDepthFunc = -1;
    renderer->pendingTexture[0] = texture;
    renderer->pendingShader = shader;
    renderer->apply();
    drawQuad(-1, 1, 1, -1);
    readBack();
    app->presentFrame();
    return at(pixelsWidth / 2, pixelsHeight / 2);
  };
  TextureHandle first = solidTexture(*renderer, files, {255, 0, 0});
  ASSERT_TRUE(near(drawAndRead(first, SHADER_NONE), Color{255, 0, 0}));
  // Counted while the texture is still bound. The device keeps a reference to a bound texture, so
  // the count falls only if removal also unbinds it.
  int alive = d3d9LiveObjectCount();
  renderer->removeTexture(first);
  EXPECT_LT(d3d9LiveObjectCount(), alive) << "the device still holds the removed texture";
  TextureHandle second = solidTexture(*renderer, files, {0, 255, 0});
  // The test depends on the slot being reused: only with an equal handle could a renderer that
  // compares handles take the new texture as already bound.
  ASSERT_EQ(second, first);
  Color seen = drawAndRead(second, SHADER_NONE);
  EXPECT_TRUE(near(seen, Color{0, 255, 0})) << "texture: " << describe(seen);
  renderer->apply();

  // The programs it makes differ only in the colour constant, so a stale binding after the swap
  // would still draw the old yellow instead of cyan.
  auto colourShader = [&](const char* colour) {
    std::string path = track(testFilePath(".shd"));
    writeText(path, (std::string("[Vertex shader]\nvs.1.1\ndcl_position v0\nmov oPos, v0\n"
                                 "[Fragment shader]\nps.2.0\ndef c0, ") +
                     colour + "\nmov oC0, c0\n")
                        .c_str());
    return renderer->loadShader(path.c_str());
  };
  ShaderHandle shader = colourShader("1, 1, 0, 1");
  ASSERT_NE(shader, SHADER_NONE) << lastEntry();
  ASSERT_TRUE(near(drawAndRead(TEXTURE_NONE, shader), Color{255, 255, 0}));
  alive = d3d9LiveObjectCount();
  renderer->removeShader(shader);
  EXPECT_LT(d3d9LiveObjectCount(), alive) << "the device still holds the removed programs";
  ShaderHandle next = colourShader("0, 1, 1, 1");
  ASSERT_EQ(next, shader);
  seen = drawAndRead(TEXTURE_NONE, next);
  EXPECT_TRUE(near(seen, Color{0, 255, 255})) << "shader: " << describe(seen);
  renderer->apply();

  // A removed render target leaves the window's buffer selected.
  TextureHandle target = renderer->addRenderTarget(64, 64, FORMAT_RGBA8, false);
  ASSERT_NE(target, TEXTURE_NONE);
  // Selected as the colour target, with the window's own depth buffer, so that it is in use when
  // it is removed.
  renderer->setRenderTarget(target, FRAMEBUFFER, 0);
  renderer->removeTexture(target);
  EXPECT_EQ(renderer->currentColorTarget, FRAMEBUFFER);
  // readBack reads the window's back buffer, so green here shows that drawing goes to the window
  // again.
  seen = drawAndRead(second, SHADER_NONE);
  EXPECT_TRUE(near(seen, Color{0, 255, 0})) << "after removing the render target: " << describe(seen);
}

}  // namespace
