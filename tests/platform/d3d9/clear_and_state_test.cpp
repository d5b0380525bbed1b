// Clears, the depth test and write masks, blending, culling and the
// viewport, drawn and read back.
#include "support/device_fixture.h"

namespace {

// Opaque ARGB values with channels at 0 or 255, so blending and format rounding are not involved
// and the tests can compare them exactly.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

TEST_F(DeviceTest, ClearFillsTheViewportAndOnlyTheRectanglesGiven) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80402010, 1.0f, 0), D3D_OK);
  // The right and bottom edges of the rectangle are exclusive: columns 4 to 9 and rows 2 to 5 are
  // filled.
  D3DRECT rect{4, 2, 10, 6};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  // Covers pixels 20 to 31 in both directions. With no rectangles given, the later clear is
  // bounded by this viewport alone.
  D3DVIEWPORT9 corner{20, 20, 12, 12, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&corner), D3D_OK);
  // Masks do not restrict a clear.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);

  // The probes sit on both sides of the edges: 9, 5 is the last red pixel, 10, 5 and 9, 6 are just
  // outside it, and 19, 31 is just left of the viewport. The background uses alpha 0x80 to show
  // that a clear writes alpha as given.
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 0, 0), 0x80402010, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 4, 2), kRed, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 9, 5), kRed, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 10, 5), 0x80402010, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 9, 6), 0x80402010, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 20, 20), kBlue, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 31, 31), kBlue, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 19, 31), 0x80402010, 0));
}

// One impossible flag fails the whole call, even though the colour target is present. The same
// clear without the depth flag succeeds, which ties the error to the missing surface.
TEST_F(DeviceTest, ClearOfADepthBufferThatIsNotThereFails) {
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
}

TEST_F(DeviceTest, DepthTestAndDepthOnlyAndColourOnlyMasks) {
  useVertexColor();
  // Every column starts from a stored depth of 0.5, so the red draws at 0.4 pass and replace it
  // with 0.4.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0), D3D_OK);
  // Column 0: nearer than the cleared depth passes, farther fails.
  drawRect(0, 0, 8, 32, kRed, 0.4f);
  drawRect(0, 0, 8, 32, kGreen, 0.6f);
  // Column 1: a depth-only draw lays depth without colour, which then hides
  // a colour draw between the two depths.
  drawRect(8, 0, 16, 32, kRed, 0.4f);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  drawRect(8, 0, 16, 32, kBlue, 0.1f);
  // Colour writes must be back on before the green draw. Otherwise green would be missing because
  // of the mask, and the test would pass without proving that the blue draw stored 0.1.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  drawRect(8, 0, 16, 32, kGreen, 0.3f);
  // Column 2: a colour-only draw leaves the depth as it was.
  drawRect(16, 0, 24, 32, kRed, 0.4f);
  // Blue at 0.1 is visible for a moment but leaves 0.4 in the depth buffer, so green at 0.3 still
  // passes and covers it. Had blue stored its depth, the column would stay blue.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  drawRect(16, 0, 24, 32, kBlue, 0.1f);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  drawRect(16, 0, 24, 32, kGreen, 0.3f);
  // Column 3: without the depth test everything lands.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  drawRect(24, 0, 32, 32, kGreen, 0.9f);

  std::vector<DWORD> pixels = readBackBuffer();
  // Expected from left to right: red since 0.6 failed, red since 0.3 failed against 0.1, green
  // since 0.3 passed against 0.4, and green since nothing was tested.
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 4, 16), kRed, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 12, 16), kRed, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 20, 16), kGreen, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 28, 16), kGreen, 0));
}

TEST_F(DeviceTest, DepthComparisonsFollowTheFunction) {
  useVertexColor();
  // The flags say whether a draw at 0.25, 0.5 or 0.75 passes against the stored 0.5, in that
  // order. The comparison reads as new depth against stored depth, so LESS lets the nearer one
  // through.
  struct Case {
    D3DCMPFUNC func;
    bool nearPasses, equalPasses, farPasses;
  } cases[] = {
      {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
      {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
      {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
      {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
  };
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_ZFUNC, c.func);
    // Depth writes stay off so that the draws leave the cleared 0.5 alone. The equal case relies
    // on the drawn 0.5 landing on the same stored value as the cleared one.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0), D3D_OK);
    drawRect(0, 0, 8, 8, kRed, 0.25f);
    drawRect(8, 0, 16, 8, kRed, 0.5f);
    drawRect(16, 0, 24, 8, kRed, 0.75f);
    std::vector<DWORD> pixels = readBackBuffer();
    SCOPED_TRACE(c.func);
    EXPECT_EQ(at(pixels, kWidth, 4, 4) == kRed, c.nearPasses);
    EXPECT_EQ(at(pixels, kWidth, 12, 4) == kRed, c.equalPasses);
    EXPECT_EQ(at(pixels, kWidth, 20, 4) == kRed, c.farPasses);
  }
}

// D3DRS_DEPTHBIAS moves depth by its value in the 0..1 depth range, on
// every depth format alike.
TEST_F(DeviceTest, DepthBiasIsAnOffsetInTheDepthRangeOnEveryFormat) {
  useVertexColor();
  // The biased depths are 0.51, 0.49, 0.49, 0.51, 0.505 and 0.495. Each lies at least 0.005 from
  // the stored 0.5, far more than one step of a 16-bit buffer (about 0.000015), so precision does
  // not decide any case.
  struct Case {
    float z, bias;
    bool passes;  // LESS against a stored 0.5
  } cases[] = {
      {0.6f, -0.09f, false}, {0.6f, -0.11f, true},    {0.4f, 0.09f, true},
      {0.4f, 0.11f, false},  {0.515f, -0.01f, false}, {0.505f, -0.01f, true},
  };
  for (D3DFORMAT format : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32}) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, format, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                                nullptr),
              D3D_OK);
    // The new surface has to be bound before the clear, which then fills it with the 0.5 the draws
    // are compared with.
    device->SetDepthStencilSurface(depth);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 0.5f, 0), D3D_OK);
    for (int i = 0; i < 6; ++i) {
      DWORD bias;
      // Render states are passed as DWORD, and this one is read as the bits of a float. A numeric
      // conversion would turn a bias of 0.09 into 0.
      std::memcpy(&bias, &cases[i].bias, sizeof bias);
      device->SetRenderState(D3DRS_DEPTHBIAS, bias);
      // The six cases stand side by side in strips 5 pixels wide, ending at column 30. Each is
      // probed 2 pixels in, away from its borders.
      drawRect(i * 5.0f, 0, i * 5.0f + 5, 8, kRed, cases[i].z);
    }
    device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    std::vector<DWORD> pixels = readBackBuffer();
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(at(pixels, kWidth, i * 5 + 2, 4) == kRed, cases[i].passes)
          << "format " << format << ", z " << cases[i].z << " biased by " << cases[i].bias;
    // Unbound first, because the device holds its own reference to the surface while it is set.
    device->SetDepthStencilSurface(nullptr);
    depth->Release();
  }
}

TEST_F(DeviceTest, BlendingFactorsAndOperations) {
  useVertexColor();
  // Without the depth test the draws land whatever the depth buffer contains, as the clears below
  // touch only colour.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // In the first row source alpha is 128 / 255, so red becomes 128, blue 127 and alpha 64 + 127 =
  // 191, which is 0xBF80007F. Alpha follows the same factors and operation as colour, so
  // subtracting two opaque pixels leaves alpha 0. In the last row the destination alpha 0x40
  // weights the source by 191 / 255 and the destination by 64 / 255.
  struct Case {
    DWORD src, dst, op;
    D3DCOLOR source, destination, expected;
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000, 0xFF0000FF, 0xBF80007F},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFF404040, 0xFF202020, 0xFF606060},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0xFF604020, 0xFF202020, 0x00402000},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xFF202020, 0xFF604020, 0x00402000},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0xFF20A040, 0xFF802060, 0xFF202040},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFF20A040, 0xFF802060, 0xFF80A060},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF808080, 0xFF40FF20, 0xFF208010},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 0xFF808080, 0xFF40FF20, 0xFF208010},
      {D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, D3DBLENDOP_ADD, 0xFFFF0000, 0x400000FF, 0xCFBF0040},
  };
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The clear supplies the destination colour, including the alpha that the destination alpha
    // factors read.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, c.destination, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    device->SetRenderState(D3DRS_BLENDOP, c.op);
    drawRect(0, 0, 16, 16, c.source);
    std::vector<DWORD> pixels = readBackBuffer();
    SCOPED_TRACE(testing::Message() << "src " << c.src << " dst " << c.dst << " op " << c.op);
    // A difference of 2 per channel allows for rounding in the blend. The second probe lies
    // outside the rectangle and must match the cleared colour exactly.
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 8, 8), c.expected, 2));
    EXPECT_TRUE(colorNear(at(pixels, kWidth, 24, 24), c.destination, 0));
  }
}

TEST_F(DeviceTest, CullModesFollowTheWindingOnScreen) {
  useVertexColor();
  // Left: clockwise on screen (y grows downwards); right: counter-clockwise.
  ScreenVertex triangles[6] = {
      {0, 0, 0, 1, kRed, 0, 0},    {16, 0, 0, 1, kRed, 0, 0},    {0, 32, 0, 1, kRed, 0, 0},
      {16, 0, 0, 1, kGreen, 0, 0}, {16, 32, 0, 1, kGreen, 0, 0}, {32, 0, 0, 1, kGreen, 0, 0},
  };
  // The mode names the winding that is removed: D3DCULL_CW hides the clockwise triangle and keeps
  // the other.
  struct Case {
    DWORD mode;
    bool clockwiseShown, counterClockwiseShown;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  device->SetFVF(kScreenFvf);
  for (const Case& c : cases) {
    // Cleared for each mode, or a triangle drawn under the previous mode would still be there and
    // look as if it had not been culled.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, c.mode);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(ScreenVertex)), D3D_OK);
    std::vector<DWORD> pixels = readBackBuffer();
    SCOPED_TRACE(c.mode);
    // Both probes are well inside their triangles, 3 pixels from the top and left sides, so edge
    // rules play no part.
    EXPECT_EQ(at(pixels, kWidth, 3, 3) == kRed, c.clockwiseShown);
    EXPECT_EQ(at(pixels, kWidth, 19, 3) == kGreen, c.counterClockwiseShown);
  }
}

TEST_F(DeviceTest, SetRenderTargetResetsTheViewportToTheWholeTarget) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);

  // Differs from the default in every field, including the depth range, so that each value read
  // back below proves a reset.
  D3DVIEWPORT9 small{1, 1, 2, 2, 0.25f, 0.5f};
  ASSERT_EQ(device->SetViewport(&small), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
  D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.X, 0u);
  EXPECT_EQ(viewport.Y, 0u);
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 4u);
  EXPECT_EQ(viewport.MinZ, 0.0f);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  // A viewport larger than the target is refused.
  D3DVIEWPORT9 tooLarge{0, 0, 9, 4, 0.0f, 1.0f};
  // Refused because 0 + 9 exceeds the target's width of 8. The viewport from the reset must stay
  // in force, as the next clear has to reach all 8 x 4 pixels.
  EXPECT_EQ(device->SetViewport(&tooLarge), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  std::vector<DWORD> pixels = readTarget(surface);
  for (DWORD p : pixels) EXPECT_TRUE(colorNear(p, kGreen, 0));

  // Going back to the larger target resets the viewport again, so it grows from 8 x 4 to the full
  // back buffer.
  ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
  device->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, static_cast<DWORD>(kWidth));
  EXPECT_EQ(viewport.Height, static_cast<DWORD>(kHeight));
  // GetRenderTarget and GetSurfaceLevel each handed out a reference, which has to be returned here
  // along with the one from CreateTexture.
  backBuffer->Release();
  surface->Release();
  target->Release();
}

TEST_F(DeviceTest, RowZeroIsTheTopOfARenderTarget) {
  useVertexColor();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  // A full-width red line in the first row and a single blue pixel in the last row's left corner
  // make the picture asymmetric. An upside-down result would exchange rows 0 and 31, and the
  // probes at row 1 and column 1 show that neither shape is a pixel too large.
  drawRect(0, 0, 32, 1, kRed);
  drawRect(0, 31, 1, 32, kBlue);
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 5, 0), kRed, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 5, 1), kBlack, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 0, 31), kBlue, 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 1, 31), kBlack, 0));
}

}  // namespace
