// Presenting, the front buffer, Reset, and fixed-function text quads.
#include "support/device_fixture.h"
#include "x_screen.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Direct3D's left-handed orthographic projection of the client area
// (0, 0) at the top left to (1, 1) at the bottom right, depth -1 to 1.
D3DMATRIX clientAreaProjection() {
  // Direct3D multiplies row vectors, so the fourth row is the translation: x becomes 2x - 1, y
  // becomes 1 - 2y and z becomes 0.5z + 0.5. The point (0, 0, 0) lands at (-1, 1, 0.5), the top
  // left corner, and (1, 1, 0) at (1, -1, 0.5), the bottom right.
  D3DMATRIX m{};
  m._11 = 2.0f;
  m._22 = -2.0f;
  m._33 = 0.5f;
  m._41 = -1.0f;
  m._42 = 1.0f;
  m._43 = 0.5f;
  m._44 = 1.0f;
  return m;
}

// The caller owns the returned reference and must release it. The checks are EXPECT rather than
// ASSERT because a fatal assertion can't be used in a function that returns a value.
IDirect3DTexture9* solidTexture(IDirect3DDevice9* device, D3DCOLOR color) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = color;
  texture->UnlockRect(0);
  return texture;
}

TEST_F(DeviceTest, FixedFunctionFansMultiplyVertexColourByTextureOrTakeWhite) {
  struct TextVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z;
    D3DCOLOR color;
    float u, v;
  };
  struct PlainVertex {  // D3DFVF_XYZ | D3DFVF_TEX1
    float x, y, z;
    float u, v;
  };
  // By default the first texture stage multiplies the colours but takes alpha from the texture
  // alone. Red vertices with alpha 0 therefore give 0x80 in red and 0x80 in alpha, not a
  // transparent result.
  IDirect3DTexture9* texture = solidTexture(device, 0x80808080);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  D3DMATRIX projection = clientAreaProjection();
  ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &identity), D3D_OK);
  ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTexture(0, texture);

  // The left half: red vertices with alpha 0, as text is drawn.
  TextVertex text[4] = {{0.0f, 0.0f, 0, 0x00FF0000, 0, 0},
                        {0.5f, 0.0f, 0, 0x00FF0000, 1, 0},
                        {0.5f, 1.0f, 0, 0x00FF0000, 1, 1},
                        {0.0f, 1.0f, 0, 0x00FF0000, 0, 1}};
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, text, sizeof(TextVertex)), D3D_OK);
  // The right half: no vertex colour, so white.
  PlainVertex plain[4] = {
      {0.5f, 0.0f, 0, 0, 0}, {1.0f, 0.0f, 0, 1, 0}, {1.0f, 1.0f, 0, 1, 1}, {0.5f, 1.0f, 0, 0, 1}};
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1), D3D_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, plain, sizeof(PlainVertex)), D3D_OK);

  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 16), 0x80800000, 1));
  // White times the texture leaves the texture's own value. The tolerance of 1 allows for rounding
  // in the multiplication.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 16), 0x80808080, 1));
  // The projection maps the client area exactly: the edges are covered.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 0, 0), 0x80800000, 1));
  // Clip coordinate -1 falls on the centre of pixel 0, which the top-left fill rule includes. The
  // far edge falls one pixel past the last, so both corners are drawn without any half-pixel
  // shift.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 31, 31), 0x80808080, 1));
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DeviceTest, GetFrontBufferDataReturnsThePresentedFrameAtItsScreenPosition) {
  useVertexColor();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  drawRect(0, 0, 4, 2, kRed);
  // The refused present must leave the scene open and the frame as it was, since EndScene and the
  // real present follow.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
  ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // What is drawn after the present is not on screen yet.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);

  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // The reads further down go one pixel past the client area's bottom right corner, so the screen,
  // and with it the surface, has to reach beyond the window.
  ASSERT_GT(screenWidth, kWindowX + kWidth);
  ASSERT_GT(screenHeight, kWindowY + kHeight);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  IDirect3DSurface9* screen = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                &screen, nullptr),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, screen), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  };
  // The red rectangle covers columns 0 to 3 and rows 0 to 1. Its first and last pixels and the
  // blue neighbours at (4, 0) and (0, 2) pin the picture to the exact pixel and show that it isn't
  // flipped.
  EXPECT_TRUE(colorNear(pixel(origin.x, origin.y), kRed, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x + 3, origin.y + 1), kRed, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x + 4, origin.y), kBlue, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x, origin.y + 2), kBlue, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x + kWidth - 1, origin.y + kHeight - 1), kBlue, 0));
  // Outside the client area the screen reads black.
  EXPECT_TRUE(colorNear(pixel(origin.x - 1, origin.y), 0xFF000000, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x, origin.y - 1), 0xFF000000, 0));
  EXPECT_TRUE(colorNear(pixel(origin.x + kWidth, origin.y + kHeight), 0xFF000000, 0));
  screen->UnlockRect();
  // Only a 32-bit surface in system memory takes the copy.
  IDirect3DSurface9* small = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &small, nullptr),
            D3D_OK);
  EXPECT_EQ(device->GetFrontBufferData(0, small), D3DERR_INVALIDCALL);
  small->Release();
  screen->Release();
}

// Present hands the frame to the front without copying it: the front is
// always the frame presented last, never one drawn after it nor an older
// one, also across a Reset to another size until the next present.
TEST_F(DeviceTest, TheFrontBufferIsTheLastPresentedFrameThroughPresentsAndResets) {
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  IDirect3DSurface9* screen = nullptr;
  // This surface lives through the Reset below: a scratch surface doesn't block it as a
  // default-pool object would.
  ASSERT_EQ(device->CreateOffscreenPlainSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                &screen, nullptr),
            D3D_OK);
  // Fetches the front buffer anew on every call, so each check sees the state at that moment. The
  // coordinates are relative to the client area and the screen position is added here.
  auto frontPixel = [&](int x, int y) {
    EXPECT_EQ(device->GetFrontBufferData(0, screen), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD pixel = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) +
                                                 (origin.y + y) * locked.Pitch)[origin.x + x];
    screen->UnlockRect();
    return pixel;
  };
  auto presentCleared = [&](D3DCOLOR color) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  };
  const D3DCOLOR kGreen = 0xFF00FF00;
  // Neighbouring colours differ, so a front buffer lagging one present behind would show the
  // previous colour. The last one is red, which the checks after the loop count on.
  for (D3DCOLOR color : {kRed, kBlue, kGreen, kRed}) {
    presentCleared(color);
    EXPECT_TRUE(colorNear(frontPixel(0, 0), color, 0));
  }
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(colorNear(frontPixel(0, 0), kRed, 0)) << "drawn, not presented";

  D3DPRESENT_PARAMETERS pp = presentParameters(kWidth / 2, kHeight / 2);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  // This pixel lies outside the new half-size back buffer, so it can be red only if the old frame
  // has been kept at its old size.
  EXPECT_TRUE(colorNear(frontPixel(kWidth - 1, kHeight - 1), kRed, 0)) << "the old frame until the next present";
  presentCleared(kGreen);
  // The last pixel inside the smaller frame is green and the first column beyond it is black, so
  // nothing of the larger red frame is left around it.
  EXPECT_TRUE(colorNear(frontPixel(kWidth / 2 - 1, kHeight / 2 - 1), kGreen, 0));
  EXPECT_TRUE(colorNear(frontPixel(kWidth / 2, 0), 0xFF000000, 0)) << "outside the smaller frame";
  presentCleared(kBlue);
  EXPECT_TRUE(colorNear(frontPixel(0, 0), kBlue, 0));
  screen->Release();
}

TEST_F(DeviceTest, PresentShowsTheFrameUprightInTheWindow) {
  useVertexColor();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  // Only the top two rows are red, so a frame shown upside down would have blue at the top and red
  // at the bottom.
  drawRect(0, 0, kWidth, 2, kRed);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  auto top = [&] { return xScreenPixel(origin.x + 5, origin.y); };
  auto bottom = [&] { return xScreenPixel(origin.x + 5, origin.y + kHeight - 1); };
  // The window system may show the frame some time after Present returns, so the screen is polled.
  // The checks after it read the pixels again, so that a timeout reports the colours actually
  // found.
  untilTheScreenShows([&] { return top() == 0xFF0000 && bottom() == 0x0000FF; });
  EXPECT_EQ(top(), 0xFF0000u);
  EXPECT_EQ(xScreenPixel(origin.x + 5, origin.y + 2), 0x0000FFu);
  EXPECT_EQ(bottom(), 0x0000FFu);
}

// Present draws the frame into the window with OpenGL state of its own; the
// window must show every pixel as it is, and the device state set before
// it must hold after it.
TEST_F(DeviceTest, PresentShowsEveryPixelAsDrawnAndKeepsTheDeviceState) {
  IDirect3DTexture9* pattern = nullptr;
  ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pattern, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(pattern->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Each pixel has its own red and green, which betray any shift, flip or scaling, and an alpha
  // below 255, which would betray blending during the present. Pixel (1, 2) gets alpha 12, red 8,
  // green 16 and blue 12, or 0x0C08100C. The counters are DWORD so that the shift into the top
  // byte stays unsigned.
  for (DWORD y = 0; y < kHeight; ++y)
    for (DWORD x = 0; x < kWidth; ++x)
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          (x * 8 + 4) << 24 | (x * 8) << 16 | (y * 8) << 8 | ((x + y) * 4 & 0xFF);
  pattern->UnlockRect(0);

  useTexturePointSampled(pattern);
  // A viewport smaller than the back buffer is state that a present covering the whole window
  // would have to change and put back. It limits both Clear and the drawing to columns 4 to 23 and
  // rows 6 to 23.
  const D3DVIEWPORT9 part{4, 6, 20, 18, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&part), D3D_OK);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Clearing first gives the blend the same background each time. Without it the second frame
  // would blend over an earlier picture and differ even with all state intact.
  auto drawFrame = [&] {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    EXPECT_EQ(drawRect(0, 0, kWidth, kHeight, 0xFFFFFFFF), D3D_OK);
    return readBackBuffer();
  };
  std::vector<DWORD> first = drawFrame();
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  auto shown = [&] {
    std::vector<unsigned long> screen = xScreenPixels(origin.x, origin.y, kWidth, kHeight);
    // A picture of another size counts as not shown yet, which also keeps the index below within
    // both vectors.
    if (screen.size() != first.size()) return false;
    // Alpha is masked off because the screen's pixels carry only red, green and blue.
    for (std::size_t i = 0; i < first.size(); ++i)
      if (screen[i] != (first[i] & 0xFFFFFF)) return false;
    return true;
  };
  EXPECT_TRUE(untilTheScreenShows(shown)) << "the window shows another picture than the frame";

  // The second frame sets no state of its own, so it matches the first only if viewport, blending,
  // texture and sampling came through the present. Pixels outside the viewport aren't compared:
  // drawFrame doesn't write them, and a present need not preserve them.
  std::vector<DWORD> second = drawFrame();
  for (DWORD y = part.Y; y < part.Y + part.Height; ++y)
    for (DWORD x = part.X; x < part.X + part.Width; ++x)
      ASSERT_EQ(at(second, kWidth, x, y), at(first, kWidth, x, y)) << "at " << x << ", " << y;
  pattern->Release();
}

TEST_F(DeviceTest, ResetToANewSizeKeepsManagedTexturesAndBuffers) {
  IDirect3DTexture9* texture = solidTexture(device, 0xFF20C040);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer,
                                       nullptr),
            D3D_OK);
  void* data = nullptr;
  // A size of 0 locks the whole buffer.
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  // The corners at -0.5 and 9.5 make the quad cover pixels 0 to 9 both ways.
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                          {9.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                          {9.5f, 9.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                          {-0.5f, 9.5f, 0, 1, 0xFFFFFFFF, 0, 1}};
  std::memcpy(data, quad, sizeof quad);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);

  // A default-pool object alive blocks the reset.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr),
            D3D_OK);
  D3DPRESENT_PARAMETERS pp = presentParameters(48, 40);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  // Each obstacle is removed before the next is tried, so the second refusal can only come from
  // the back buffer reference.
  target->Release();
  IDirect3DSurface9* kept = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &kept), D3D_OK);
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL) << "a reference to the back buffer is still held";
  kept->Release();

  // A size the device can't hold fails as out of video memory and leaves
  // the old back buffer in place, ready to draw and present.
  const UINT tooLarge[][2] = {{20000, 20}, {20, 16385}, {32767, 32767}};
  for (const auto& size : tooLarge) {
    D3DPRESENT_PARAMETERS large = presentParameters(size[0], size[1]);
    EXPECT_EQ(device->Reset(&large), D3DERR_OUTOFVIDEOMEMORY) << size[0] << " x " << size[1];
    EXPECT_EQ(large.BackBufferWidth, size[0]) << "the caller's parameters stay as they were";
    ASSERT_EQ(device->GetRenderTarget(0, &kept), D3D_OK);
    D3DSURFACE_DESC old;
    kept->GetDesc(&old);
    EXPECT_EQ(old.Width, static_cast<UINT>(kWidth));
    EXPECT_EQ(old.Height, static_cast<UINT>(kHeight));
    // A reference left here would make the next round fail with D3DERR_INVALIDCALL instead of the
    // expected error.
    kept->Release();
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // This differs from the default, so the check after the Reset can tell a restored state from one
  // that was never touched.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 48u);
  EXPECT_EQ(desc.Height, 40u);
  backBuffer->Release();
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 48u);
  EXPECT_EQ(viewport.Height, 40u);
  // Every state is back at its default.
  DWORD value = 0;
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  // The Reset also dropped the texture binding, vertex format and stream source, so all are set
  // again. The texture and the buffer are used without being refilled, which shows that their
  // contents survived.
  useTexturePointSampled(texture);
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  std::vector<DWORD> pixels = readBackBuffer();
  // The new width is also the row length for the lookups below. Pixel (5, 5) lies inside the quad
  // and (40, 35) outside it, where the clear colour must remain.
  ASSERT_EQ(pixels.size(), 48u * 40u);
  EXPECT_TRUE(colorNear(at(pixels, 48, 5, 5), 0xFF20C040, 0));
  EXPECT_TRUE(colorNear(at(pixels, 48, 40, 35), 0xFF000000, 0));
  // Unbinding drops the device's references before the test releases its own.
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetTexture(0, nullptr);
  buffer->Release();
  texture->Release();
}

// A window larger than any back buffer the device can hold cannot be shown
// (the window system would be handed more than it takes): Present shows
// nothing and says the device is lost, and the picture comes back once the
// window is small again. Once through the window layer, so that SDL knows
// the size, and once behind its back, where only the driver sees it.
TEST_F(DeviceTest, AWindowLargerThanTheDeviceCanHoldShowsNothingUntilItIsSmallAgain) {
  // The origin is read once: the resizes below change only the size, so the client area's corner
  // stays where it is.
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window, &origin));
  useVertexColor();
  auto presentFrame = [&](D3DCOLOR color) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    drawRect(0, 0, kWidth, kHeight, color);
    return device->Present(nullptr, nullptr, nullptr, nullptr);
  };
  auto screenShows = [&](unsigned long rgb) {
    return untilTheScreenShows([&] { return xScreenPixel(origin.x + 5, origin.y + 5) == rgb; });
  };
  // Handles the queued window messages, so that the window layer learns of a size change before
  // the next present.
  auto pump = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  };

  ASSERT_EQ(SetWindowPos(window, nullptr, 0, 0, 32767, 32767, SWP_NOMOVE | SWP_NOZORDER), TRUE);
  pump();
  EXPECT_EQ(presentFrame(kRed), D3DERR_DEVICELOST);
  // The second attempt shows that the error lasts as long as the window is too large, and isn't
  // reported just once.
  EXPECT_EQ(presentFrame(kRed), D3DERR_DEVICELOST);
  ASSERT_EQ(SetWindowPos(window, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER), TRUE);
  pump();
  // No Reset comes between the lost presents and this one: shrinking the window is enough to
  // recover. Blue differs from the refused red frames, so the screen check can't be met by one of
  // them.
  EXPECT_EQ(presentFrame(kBlue), D3D_OK);
  EXPECT_TRUE(screenShows(0x0000FF));

  ASSERT_TRUE(xResizeWindow(window, 32767, 32767));
  // No messages are handled between the resize and this present, so the error can't depend on the
  // window layer having processed the new size.
  EXPECT_EQ(presentFrame(kRed), D3DERR_DEVICELOST);
  ASSERT_TRUE(xResizeWindow(window, kWidth, kHeight));
  pump();
  EXPECT_EQ(presentFrame(kRed), D3D_OK);
  // The screen was last seen blue, so red proves that a new frame has arrived.
  EXPECT_TRUE(screenShows(0xFF0000));
}

}  // namespace
