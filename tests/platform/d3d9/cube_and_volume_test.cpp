// Cube maps sampled towards each face, render-to-cube with one shared depth
// buffer, and volume textures along w.
#include "support/device_fixture.h"

namespace {

// The components need not form a unit vector: a cube lookup takes the axis of largest magnitude as
// the face and divides the other two by it. The volume test passes plain u, v, w through the same
// type.
struct Direction {
  float x, y, z;
};

// The direction towards the centre of texel (column j, row i) of a cube
// face with a x a texels, in Direct3D's face orientation.
Direction texelDirection(int face, int j, int i, int a) {
  // The half-texel offset keeps u and v strictly between -1 and 1, so the component fixed at 1 or
  // -1 stays the largest and the lookup can't slip to a neighbouring face. With a = 2, column 0
  // gives u = 0.5 and column 1 gives u = -0.5, so texel (1, 0) of face 0 has the direction (1,
  // 0.5, -0.5).
  float u = 1.0f - (2.0f * j + 1.0f) / a;  // +1 at the left edge
  float v = 1.0f - (2.0f * i + 1.0f) / a;  // +1 at the top edge
  switch (face) {
    case 0:
      return {1, v, u};
    case 1:
      return {-1, v, -u};
    case 2:
      return {-u, 1, -v};
    case 3:
      return {-u, -1, v};
    case 4:
      return {-u, v, 1};
    default:
      return {u, v, -1};
  }
}

class CubeTest : public DeviceTest {
 protected:
  // A 4x4-pixel cell at (cellX, cellY) drawn with one constant 3D
  // texture coordinate.
  void drawCell(int cell, Direction d) {
    // Cells run left to right, eight to a row, so cell 9 starts at pixel (4, 4). Direct3D 9 puts
    // pixel centres at whole coordinates; moving the quad by -0.5 puts its edges between pixels,
    // so it covers pixels 4 to 7 in each direction and leaves the neighbouring cells alone.
    int column = cell % 8, row = cell / 8;
    float x = static_cast<float>(column * 4) - 0.5f, y = static_cast<float>(row * 4) - 0.5f;
    ScreenVertex3 quad[4] = {
        {x, y, 0, 1, 0xFFFFFFFF, d.x, d.y, d.z},
        {x + 4, y, 0, 1, 0xFFFFFFFF, d.x, d.y, d.z},
        {x + 4, y + 4, 0, 1, 0xFFFFFFFF, d.x, d.y, d.z},
        {x, y + 4, 0, 1, 0xFFFFFFFF, d.x, d.y, d.z},
    };
    device->SetFVF(kScreenFvf3);
    // A fatal assertion here leaves only this helper: the calling test is marked as failed but
    // goes on drawing its other cells.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex3)), D3D_OK);
  }
  static DWORD cellPixel(const std::vector<DWORD>& pixels, int cell) {
    // Reads a pixel inside the cell and off its border: for cell 9 that is (6, 6).
    return at(pixels, kWidth, (cell % 8) * 4 + 2, (cell / 8) * 4 + 2);
  }
};

D3DCOLOR texelColor(int face, int j, int i) {
  // Each of the 24 texels gets its own colour, so a swapped face, column or row shows up as a
  // mismatch. Face 5 gives red 220, and columns or rows 0 and 1 give 60 and 180, all within a
  // byte.
  return D3DCOLOR_ARGB(0xFF, face * 40 + 20, j * 120 + 60, i * 120 + 60);
}

TEST_F(CubeTest, CubeMapsAreSampledWithDirect3DsFaceOrientation) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
    // Rows are stepped by the pitch in bytes, since a locked row may be longer than its two
    // texels.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + i * locked.Pitch)[j] = texelColor(face, j,
                                                                                                      i);
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
  }
  // The cells lie at depth 0 and only the colour target is cleared below, so the depth test is
  // switched off to let nothing but the lookup decide the result.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useTexturePointSampled(cube);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  for (int face = 0; face < 6; ++face)
    for (int t = 0; t < 4; ++t) drawCell(face * 4 + t, texelDirection(face, t % 2, t / 2, 2));
  std::vector<DWORD> pixels = readBackBuffer();
  for (int face = 0; face < 6; ++face)
    for (int t = 0; t < 4; ++t)
      EXPECT_TRUE(colorNear(cellPixel(pixels, face * 4 + t), texelColor(face, t % 2, t / 2), 0))
          << "face " << face << " texel " << t;
  // The device keeps a reference to a bound texture, so it is unbound before the test gives up its
  // own.
  device->SetTexture(0, nullptr);
  cube->Release();
}

TEST_F(CubeTest, CompressedCubeFacesUploadFaceByFace) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // One block per face, all of colour 0: red, green, blue, then mixes.
  const WORD colors[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x07FF, 0xF81F};
  const D3DCOLOR expected[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  for (int face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
    // A DXT1 block holds two 16-bit colours, low byte first, then sixteen 2-bit indices. With the
    // indices all 0, every texel takes the first colour: 0xF800 is stored as 00 F8 and decodes to
    // full red.
    BYTE block[8] = {static_cast<BYTE>(colors[face]), static_cast<BYTE>(colors[face] >> 8), 0, 0, 0, 0, 0, 0};
    // A 4x4 face is exactly one 8-byte block, so the pitch plays no part in the copy.
    std::memcpy(locked.pBits, block, sizeof block);
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
  }
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useTexturePointSampled(cube);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  for (int face = 0; face < 6; ++face) drawCell(face, texelDirection(face, 1, 2, 4));
  std::vector<DWORD> pixels = readBackBuffer();
  for (int face = 0; face < 6; ++face)
    EXPECT_TRUE(colorNear(cellPixel(pixels, face), expected[face], 0)) << "face " << face;
  device->SetTexture(0, nullptr);
  cube->Release();
}

TEST_F(CubeTest, EachFaceOfACubeRenderTargetSharesOneDepthBufferAndReadsBackThroughALookup) {
  constexpr int kFace = 8;
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(kFace, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube,
                                      nullptr),
            D3D_OK);
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(kFace, kFace, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                              nullptr),
            D3D_OK);
  IDirect3DSurface9* backBuffer = nullptr;
  IDirect3DSurface9* autoDepth = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  ASSERT_EQ(device->GetDepthStencilSurface(&autoDepth), D3D_OK);

  useVertexColor();
  auto nearColor = [](int face) { return D3DCOLOR_ARGB(0xFF, face * 40 + 20, 0xFF, 0); };
  auto farColor = [](int face) { return D3DCOLOR_ARGB(0xFF, face * 40 + 20, 0, 0xFF); };
  for (int face = 0; face < 6; ++face) {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // The depth buffer still holds the previous face's values, so it is cleared together with the
    // colour before each face is drawn.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    // Near in the top-left quarter, then far over the whole face: the
    // depth test keeps the near quarter.
    constexpr float kHalf = kFace / 2.0f;
    drawRect(0, 0, kHalf, kHalf, nearColor(face), 0.2f);
    drawRect(0, 0, kFace, kFace, farColor(face), 0.8f);
    // The device holds its own reference to the current render target, so the face stays usable
    // until the next SetRenderTarget.
    surface->Release();
  }
  // The cube must stop being the render target before it is sampled. SetRenderTarget also sets the
  // viewport back to the whole of the new target, so the cells below aren't cut to 8x8 pixels.
  ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(autoDepth), D3D_OK);

  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useTexturePointSampled(cube);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  // Per face: the top-left, top-right and bottom-left texels.
  for (int face = 0; face < 6; ++face) {
    // The near quarter covers texels 0 to 3 both ways, so (1, 1) is near while (6, 1) and (1, 6)
    // are far. A face stored upside down or mirrored would put the far colour at (1, 1).
    drawCell(face * 3 + 0, texelDirection(face, 1, 1, kFace));
    drawCell(face * 3 + 1, texelDirection(face, 6, 1, kFace));
    drawCell(face * 3 + 2, texelDirection(face, 1, 6, kFace));
  }
  std::vector<DWORD> pixels = readBackBuffer();
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    EXPECT_TRUE(colorNear(cellPixel(pixels, face * 3 + 0), nearColor(face), 0));
    EXPECT_TRUE(colorNear(cellPixel(pixels, face * 3 + 1), farColor(face), 0));
    EXPECT_TRUE(colorNear(cellPixel(pixels, face * 3 + 2), farColor(face), 0));
  }
  device->SetTexture(0, nullptr);
  backBuffer->Release();
  autoDepth->Release();
  depth->Release();
  cube->Release();
}

TEST_F(CubeTest, VolumeTexturesAreSampledAlongWWithWrapAndClamp) {
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(1, 1, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr),
            D3D_OK);
  const D3DCOLOR slices[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  // Each slice is a single texel, so slices are SlicePitch bytes apart and the row pitch isn't
  // needed.
  for (int s = 0; s < 4; ++s)
    *reinterpret_cast<DWORD*>(static_cast<BYTE*>(box.pBits) + s * box.SlicePitch) = slices[s];
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);

  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useTexturePointSampled(volume);
  // Four slices have their centres at w = 0.125, 0.375, 0.625 and 0.875. Wrapping keeps the
  // fraction, so 1.125 becomes 0.125 (slice 0) and -0.125 becomes 0.875 (slice 3); clamping sends
  // the same two values to slices 3 and 0.
  struct Case {
    float w;
    DWORD address;
    int slice;
  } cases[] = {
      {0.125f, D3DTADDRESS_WRAP, 0},  {0.375f, D3DTADDRESS_WRAP, 1},   {0.625f, D3DTADDRESS_WRAP, 2},
      {0.875f, D3DTADDRESS_WRAP, 3},  {1.125f, D3DTADDRESS_WRAP, 0},   {-0.125f, D3DTADDRESS_WRAP, 3},
      {1.125f, D3DTADDRESS_CLAMP, 3}, {-0.125f, D3DTADDRESS_CLAMP, 0}, {1.375f, D3DTADDRESS_WRAP, 1},
  };
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  int cell = 0;
  for (const Case& c : cases) {
    // The address mode stays set between draws, so each case sets its own.
    device->SetSamplerState(0, D3DSAMP_ADDRESSW, c.address);
    drawCell(cell++, Direction{0.5f, 0.5f, c.w});
  }
  std::vector<DWORD> pixels = readBackBuffer();
  for (int i = 0; i < cell; ++i)
    EXPECT_TRUE(colorNear(cellPixel(pixels, i), slices[cases[i].slice], 0))
        << "w " << cases[i].w << " address " << cases[i].address;
  device->SetTexture(0, nullptr);
  volume->Release();
}

}  // namespace
