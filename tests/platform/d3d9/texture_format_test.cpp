// Every texture format the renderer uses, uploaded through a lock and
// sampled at each texel's centre.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "support/device_fixture.h"

namespace {

// Uploads known bytes in many texture formats and compares the drawn pixels with colours worked
// out by hand. formatCases holds the bytes and the expected colours, and one test runs each entry
// through create, lock, copy, unlock, draw and read back. The remaining tests look at the edges of
// the same path: which sizes and formats are refused, what pitch a lock reports, what an unwritten
// level contains and which mip level is sampled. A texture is unbound from the device before its
// last reference is released.
struct FormatCase {
  const char* name;
  D3DFORMAT format;
  UINT size;  // square texture: 2 texels, or 4 for one compressed block
  std::vector<BYTE> bytes;
  // Expected A8R8G8B8 values: the four texels of a 2x2 texture in row
  // order, or the four rows of a 4x4 block (each row one colour).
  std::vector<D3DCOLOR> expected;
  int tolerance;
};

// The values are copied as they lie in memory, so on a little-endian machine 0xF800 becomes the
// bytes 00 F8. Callers name the type: plain literals such as 0xF800 would be deduced as int and
// take four bytes each.
template <class T>
std::vector<BYTE> bytesOf(std::initializer_list<T> values) {
  std::vector<BYTE> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

// One colour block: colour 0 and 1, then the four rows' 2-bit indices.
std::vector<BYTE> colorBlock(WORD color0, WORD color1, BYTE row0, BYTE row1, BYTE row2, BYTE row3) {
  // Two 16-bit colours and four row bytes give the 8 bytes of a DXT1 block.
  std::vector<BYTE> out = bytesOf<WORD>({color0, color1});
  for (BYTE row : {row0, row1, row2, row3}) out.push_back(row);
  return out;
}

// The first block is taken by value and extended, so the caller's copy stays unchanged. DXT3 and
// DXT5 keep the 8 alpha bytes in front of the 8 colour bytes, hence the argument order.
std::vector<BYTE> concat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Half floats have five exponent bits with a bias of 15 above ten mantissa bits. 15 << 10 is
// 0x3C00, or 1.0, and each step down in the exponent halves the value.
constexpr WORD kHalfOne = 0x3C00, kHalfHalf = 0x3800, kHalfQuarter = 0x3400;

// A tolerance of 0 is used where the stored bits expand exactly to 8 bits. The 16-bit and float
// formats allow 1, since 0.5 * 255 = 127.5 may round either way, and the compressed ones allow 8
// for differences in how decoders interpolate.
std::vector<FormatCase> formatCases() {
  // The first two bytes are the end points: alpha 0 is opaque and alpha 1 is fully transparent.
  std::vector<BYTE> dxt5Alpha = {0xFF, 0x00};
  // Rows of 3-bit indices: rows 1 and 3 take alpha 1, rows 0 and 2 alpha 0.
  unsigned long long indices = 0x249ull << 12 | 0x249ull << 36;
  // 0x249 is binary 001 four times, one row of index 1, and a row takes 12 bits, so the shifts 12
  // and 36 select rows 1 and 3. Written low byte first, the 48 bits become 00 90 24 00 90 24.
  for (int i = 0; i < 6; ++i) dxt5Alpha.push_back(static_cast<BYTE>(indices >> (8 * i)));
  // One WORD per row with 4 bits per texel, so 0x8888 gives the whole second row alpha 0x88.
  std::vector<BYTE> dxt3Alpha = bytesOf<WORD>({0xFFFF, 0x8888, 0x0000, 0xFFFF});
  // The row bytes repeat one index four times: 0x55 is index 1, 0xAA index 2 and 0xFF index 3. Red
  // is the larger number and comes first, which selects the four-colour mode: index 2 is two
  // thirds red, AA0055, and index 3 is 5500AA. With the order reversed, DXT1 makes index 2 the
  // average and index 3 transparent.
  std::vector<BYTE> redBlue = colorBlock(0xF800, 0x001F, 0x00, 0x55, 0xAA, 0xFF);

  return {
      {"L8 as grey",
       D3DFMT_L8,
       2,
       {0x00, 0x40, 0x80, 0xFF},
       {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF},
       0},
      {"A8R8G8B8 from B, G, R, A bytes",
       D3DFMT_A8R8G8B8,
       2,
       {0x10, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0x80, 0, 0, 0xFF, 0xFF},
       {0x40302010, 0xFF0000FF, 0x8000FF00, 0xFFFF0000},
       0},
      {"X8R8G8B8 with opaque alpha",
       D3DFMT_X8R8G8B8,
       2,
       {0x10, 0x20, 0x30, 0x40, 0xFF, 0, 0, 0x00, 0, 0xFF, 0, 0x80, 0, 0, 0xFF, 0xFF},
       {0xFF302010, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000},
       0},
      {"R5G6B5",
       D3DFMT_R5G6B5,
       2,
       bytesOf<WORD>({0xF800, 0x07E0, 0x001F, 0xFFFF}),
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
       0},
      {"A1R5G5B5",
       D3DFMT_A1R5G5B5,
       2,
       bytesOf<WORD>({0x7C00, 0x83E0, 0x801F, 0xFFFF}),
       {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
       0},
      {"A4R4G4B4",
       D3DFMT_A4R4G4B4,
       2,
       bytesOf<WORD>({0x8F00, 0xF0F0, 0x000F, 0xFFFF}),
       {0x88FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF},
       0},
      {"A8 as alpha",
       D3DFMT_A8,
       2,
       {0x00, 0x40, 0x80, 0xFF},
       {0x00000000, 0x40000000, 0x80000000, 0xFF000000},
       0},
      {"A8L8",
       D3DFMT_A8L8,
       2,
       {0x40, 0xFF, 0x80, 0x80, 0xFF, 0x00, 0x00, 0xFF},
       {0xFF404040, 0x80808080, 0x00FFFFFF, 0xFF000000},
       0},
      {"L16 as grey",
       D3DFMT_L16,
       2,
       bytesOf<WORD>({0x0000, 0x4000, 0x8080, 0xFFFF}),
       {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF},
       1},
      {"G16R16 with blue and alpha 1",
       D3DFMT_G16R16,
       2,
       bytesOf<WORD>({0xFFFF, 0, 0, 0xFFFF, 0x8080, 0x8080, 0, 0}),
       {0xFFFF00FF, 0xFF00FFFF, 0xFF8080FF, 0xFF0000FF},
       1},
      {"A16B16G16R16",
       D3DFMT_A16B16G16R16,
       2,
       bytesOf<WORD>(
           {0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0x8080, 0, 0, 0xFFFF, 0, 0x8080, 0x8080, 0x8080, 0xFFFF}),
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF808080},
       1},
      {"R16F with green, blue and alpha 1",
       D3DFMT_R16F,
       2,
       bytesOf<WORD>({kHalfOne, kHalfHalf, 0, kHalfQuarter}),
       {0xFFFFFFFF, 0xFF80FFFF, 0xFF00FFFF, 0xFF40FFFF},
       1},
      {"G16R16F",
       D3DFMT_G16R16F,
       2,
       bytesOf<WORD>({kHalfOne, 0, 0, kHalfOne, kHalfHalf, kHalfQuarter, 0, 0}),
       {0xFFFF00FF, 0xFF00FFFF, 0xFF8040FF, 0xFF0000FF},
       1},
      {"A16B16G16R16F",
       D3DFMT_A16B16G16R16F,
       2,
       bytesOf<WORD>({kHalfOne, 0, 0, kHalfOne, 0, kHalfOne, 0, kHalfHalf, 0, 0, kHalfOne, 0, kHalfQuarter,
                      kHalfHalf, kHalfOne, kHalfOne}),
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF4080FF},
       1},
      {"R32F",
       D3DFMT_R32F,
       2,
       bytesOf<float>({1.0f, 0.5f, 0.0f, 0.25f}),
       {0xFFFFFFFF, 0xFF80FFFF, 0xFF00FFFF, 0xFF40FFFF},
       1},
      {"G32R32F",
       D3DFMT_G32R32F,
       2,
       bytesOf<float>({1, 0, 0, 1, 0.5f, 0.25f, 0, 0}),
       {0xFFFF00FF, 0xFF00FFFF, 0xFF8040FF, 0xFF0000FF},
       1},
      {"A32B32G32R32F",
       D3DFMT_A32B32G32R32F,
       2,
       bytesOf<float>({1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 0, 0.25f, 0.5f, 1, 1}),
       {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF4080FF},
       1},
      {"DXT1", D3DFMT_DXT1, 4, redBlue, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}, 8},
      {"DXT1 with transparent texels",
       D3DFMT_DXT1,
       4,
       colorBlock(0x001F, 0xF800, 0x00, 0x55, 0xAA, 0xFF),
       {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000},
       8},
      {"DXT3", D3DFMT_DXT3, 4, concat(dxt3Alpha, redBlue), {0xFFFF0000, 0x880000FF, 0x00AA0055, 0xFF5500AA}, 8},
      {"DXT5", D3DFMT_DXT5, 4, concat(dxt5Alpha, redBlue), {0xFFFF0000, 0x000000FF, 0xFFAA0055, 0x005500AA}, 8},
  };
}

TEST_F(DeviceTest, EveryTextureFormatSamplesWithDirect3DsChannels) {
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  for (const FormatCase& c : formatCases()) {
    // Adds the format's name to any failure inside the loop, where the line alone would not tell
    // which case it was.
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(c.size, c.size, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Size 4 is used in the table for the compressed formats alone. Their 4x4 texels are one
    // block, stored as a single row.
    bool compressed = c.size == 4;
    UINT rows = compressed ? 1 : c.size;
    // For example, A8R8G8B8 has 16 bytes in 2 rows, so 8 per row, while a DXT5 block is one row of
    // 16.
    UINT rowBytes = static_cast<UINT>(c.bytes.size()) / rows;
    EXPECT_EQ(static_cast<UINT>(locked.Pitch), rowBytes);
    // Copying by the reported pitch keeps the rows in place even if the expectation above has
    // failed, since EXPECT does not stop the test.
    for (UINT r = 0; r < rows; ++r)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + r * locked.Pitch, c.bytes.data() + r * rowBytes, rowBytes);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // The clear colour is not among the expected ones, so a draw that left the target untouched
    // cannot pass.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    useTexturePointSampled(texture);
    // White leaves the sampled texel unchanged when the two are multiplied.
    ASSERT_EQ(drawRect(0, 0, kWidth, kHeight, 0xFFFFFFFF), D3D_OK);
    std::vector<DWORD> pixels = readBackBuffer();
    for (int i = 0; i < 4; ++i) {
      // A texel of a 2x2 texture covers 16 pixels, with centres at 8 and 24. In a 4x4 block it
      // covers 8, so the rows are read at y = 4, 12, 20 and 28, and the first column is enough
      // because a row has one colour.
      int x = compressed ? 4 : (i % 2) * 16 + 8;
      int y = compressed ? i * 8 + 4 : (i / 2) * 16 + 8;
      EXPECT_TRUE(colorNear(at(pixels, kWidth, x, y), c.expected[i], c.tolerance)) << "texel " << i;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_F(DeviceTest, UnsupportedOrOversizedResourcesAreRefused) {
  IDirect3DTexture9* texture = nullptr;
  for (D3DFORMAT format : {D3DFMT_UNKNOWN, D3DFMT_R8G8B8, D3DFMT_P8, D3DFMT_V8U8}) {
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
  }
  // Render targets need a format the device can draw into.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &texture,
                                  nullptr),
            D3DERR_INVALIDCALL);
  // The format is fine here; it is the managed pool that cannot hold a render target.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                  nullptr),
            D3DERR_INVALIDCALL);
  // Sizes beyond the device's, or storage no driver should be asked for.
  EXPECT_EQ(device->CreateTexture(16385, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // Each side is within the limit this time, but 16384 * 16384 * 16 bytes is 4 GiB. That is
  // exactly 2^32, which would wrap to 0 in a 32-bit size.
  EXPECT_EQ(device->CreateTexture(16384, 16384, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // An 8x8 texture has the levels 8, 4, 2 and 1, so four at most.
  EXPECT_EQ(device->CreateTexture(8, 8, 5, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL)
      << "more levels than the chain has";
  EXPECT_EQ(texture, nullptr);
  IDirect3DVolumeTexture9* volume = nullptr;
  EXPECT_EQ(device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &volume, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(volume, nullptr);
  IDirect3DVertexBuffer9* buffer = nullptr;
  // A size too large to provide gets its own error code, while a size of zero is an invalid call.
  EXPECT_EQ(device->CreateVertexBuffer(0xFFFFFFFF, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(DeviceTest, LocksHandOutTheLevelWithItsPitches) {
  IDirect3DTexture9* dxt = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
  EXPECT_EQ(dxt->GetLevelCount(), 4u);
  // A row of a compressed level is a row of 4x4 blocks; levels below 4x4
  // still take one block.
  struct Level {
    // DXT1 uses 8 bytes per block. Level 0 is 8 texels or two blocks wide, giving 16; the levels
    // of 4, 2 and 1 texels need one block, giving 8.
    UINT level;
    INT pitch;
  } levels[] = {{0, 16}, {1, 8}, {2, 8}, {3, 8}};
  for (const Level& l : levels) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(dxt->LockRect(l.level, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, l.pitch) << "level " << l.level;
    // The refused second lock must leave the first in force, because the unlock that follows has
    // to succeed.
    EXPECT_EQ(dxt->LockRect(l.level, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    ASSERT_EQ(dxt->UnlockRect(l.level), D3D_OK);
  }
  D3DLOCKED_RECT locked;
  // The four levels are numbered 0 to 3, so 4 is the first that does not exist.
  EXPECT_EQ(dxt->LockRect(4, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dxt->UnlockRect(0), D3DERR_INVALIDCALL);
  dxt->Release();

  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr),
            D3D_OK);
  D3DLOCKED_BOX box;
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
  // Four texels of 4 bytes make a row of 16, and two such rows make a slice of 32.
  EXPECT_EQ(box.RowPitch, 16);
  EXPECT_EQ(box.SlicePitch, 32);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  // The last two numbers are front and back: a back of 4 reaches beyond the depth of 3.
  D3DBOX outside{0, 0, 4, 2, 0, 4};
  EXPECT_EQ(volume->LockBox(0, &box, &outside, 0), D3DERR_INVALIDCALL);
  volume->Release();

  // Render targets live in the device only.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr),
            D3D_OK);
  EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  target->Release();
}

// A level never written locks as zeros, small (from memory the heap hands
// out again) or large (fresh from the system); what a lock wrote is there
// at the next.
TEST_F(DeviceTest, ANewLevelLocksAsZerosAndKeepsWhatALockWrote) {
  for (UINT size : {4u, 1024u}) {
    const std::size_t bytes = std::size_t(size) * size * 4;
    // Fills and frees a block of the level's size first, so that a level built on reused,
    // uncleared memory would be likely to show 0xA5 instead of zeros.
    void* dirty = std::malloc(bytes);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xA5, bytes);
    std::free(dirty);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const auto* first = static_cast<const BYTE*>(locked.pBits);
    // Counting over one run of bytes relies on the rows being packed, with a pitch of size * 4.
    EXPECT_EQ(std::count(first, first + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << size;
    // The last byte of the level is written, so a copy that stops short would lose it before the
    // next lock.
    static_cast<BYTE*>(locked.pBits)[bytes - 1] = 7;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const BYTE*>(locked.pBits)[bytes - 1], 7) << size;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();
  }
}

TEST_F(DeviceTest, MipLevelsAreSampledByTheMipFilter) {
  // Level 0 is red, level 1 green, level 2 blue; a 4x4 texture drawn on
  // 1x1 pixels reads level 2.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DCOLOR colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (UINT level = 0; level < 3; ++level) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    // The sides are 4, 2 and 1 for levels 0, 1 and 2.
    UINT size = 4 >> level;
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = colors[level];
    texture->UnlockRect(level);
  }
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  useTexturePointSampled(texture);
  // Set after useTexturePointSampled, so that this is the mip filter in force for the next two
  // rectangles.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  // Four texels fall on one pixel in each direction, and log2(4) = 2 picks level 2.
  drawRect(0, 0, 1, 1, 0xFFFFFFFF);
  // Four texels on four pixels is a ratio of 1, which picks level 0 with the same filter.
  drawRect(1, 0, 5, 4, 0xFFFFFFFF);
  // Without a mip filter level 0 is used whatever the size, so the same one-pixel rectangle now
  // has to come out red instead of blue.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  drawRect(5, 0, 6, 1, 0xFFFFFFFF);
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 0, 0), colors[2], 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 2, 2), colors[0], 0));
  EXPECT_TRUE(colorNear(at(pixels, kWidth, 5, 0), colors[0], 0));
  device->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace
