// DXT textures kept decoded sample the texels of the driver's own decoding.
#include <algorithm>
#include <cstring>
#include <random>

#include "platform/d3d9/block_decode.h"
#include "support/device_fixture.h"

namespace {

constexpr UINT kSide = 64;  // 16 x 16 blocks at level 0

// A DXT1 block is 8 bytes of colour. The other two formats put 8 bytes of alpha in front of the
// same colour part, making 16.
struct BlockCase {
  const char* name;
  D3DFORMAT format;
  std::size_t blockBytes;
};
const BlockCase kBlockCases[] = {{"DXT1", D3DFMT_DXT1, 8}, {"DXT3", D3DFMT_DXT3, 16}, {"DXT5", D3DFMT_DXT5, 16}};

// Random blocks for a level of side x side texels; in every other block the
// two colours are in the order that gives DXT1 three colours and a
// transparent black, and in every third DXT5 block the two alphas are in
// the order that gives six and 0 and 255.
std::vector<BYTE> randomBlocks(std::size_t blockBytes, UINT side, unsigned seed) {
  // The generator is seeded by the caller, so equal arguments give equal blocks. The comparisons
  // depend on that, since each storage mode fills its own texture.
  std::mt19937 random(seed);
  // Rounds up to whole blocks, because levels of 2 or 1 texels still occupy a full one: (1 + 3) /
  // 4 = 1.
  const std::size_t blocks = static_cast<std::size_t>((side + 3) / 4) * ((side + 3) / 4);
  std::vector<BYTE> bytes(blocks * blockBytes);
  for (BYTE& b : bytes) b = static_cast<BYTE>(random());
  // The colour half starts at byte 0 for DXT1 and at byte 8 for the formats with alpha in front.
  const std::size_t colour = blockBytes - 8;
  for (std::size_t block = 0; block < blocks; block++) {
    BYTE* b = &bytes[block * blockBytes];
    // The two colours are little-endian 16-bit words, and DXT1 picks its mode by comparing them as
    // numbers. The bytes of each word move together, so the values stay intact and only their
    // order changes.
    if (block % 2 == 0 && (b[colour] | b[colour + 1] << 8) > (b[colour + 2] | b[colour + 3] << 8))
      std::swap_ranges(b + colour, b + colour + 2, b + colour + 2);
    if (blockBytes == 16 && block % 3 == 0 && b[0] > b[1]) std::swap(b[0], b[1]);
  }
  return bytes;
}

struct Sampling {
  const char* name;
  D3DTEXTUREFILTERTYPE filter;  // minification, magnification and (not point) between levels
  float u1, v1, u2, v2;         // over the whole back buffer
};

class BlockTextureTest : public DeviceTest {
 protected:
  // Replaces the fixture's device with one whose back buffer is as large as level 0, so that one
  // texel can fall on one pixel.
  void SetUp() override {
    DeviceTest::SetUp();
    releaseDevice();
    createDevice(kSide, kSide);
  }
  // The storage mode is set outside the device and would outlive the test, so it goes back to the
  // driver's choice before the base class cleans up.
  void TearDown() override {
    d3d9SetBlockTextureStorage(BlockTextureStorage::ByDriver);
    DeviceTest::TearDown();
  }

  // A texture of random levels kept as `storage` says, drawn over the whole
  // back buffer.
  std::vector<DWORD> drawn(BlockTextureStorage storage, const BlockCase& c, const Sampling& s) {
    // Must come before CreateTexture, so that the new texture is kept in the requested way.
    d3d9SetBlockTextureStorage(storage);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(kSide, kSide, 0, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (texture == nullptr) return {};
    for (UINT level = 0; level < texture->GetLevelCount(); level++) {
      D3DLOCKED_RECT locked;
      EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      // The level number is the seed, so levels differ from each other but repeat between calls.
      // Asking for 0 levels gives the full chain, 64 down to 1, which is 7 levels.
      const std::vector<BYTE> blocks = randomBlocks(c.blockBytes, std::max(kSide >> level, 1u), level);
      std::memcpy(locked.pBits, blocks.data(), blocks.size());
      EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    useTexturePointSampled(texture);
    // These settings have to follow useTexturePointSampled, or its point sampling would replace
    // them.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, s.filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, s.filter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, s.filter == D3DTEXF_POINT ? D3DTEXF_NONE : D3DTEXF_LINEAR);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    EXPECT_EQ(drawRect(0, 0, kSide, kSide, 0xFFFFFFFF, 0, s.u1, s.v1, s.u2, s.v2), D3D_OK);
    std::vector<DWORD> pixels = readBackBuffer();
    // A bound texture is also referenced by the device, so it is unbound before the test gives up
    // its own reference.
    device->SetTexture(0, nullptr);
    texture->Release();
    return pixels;
  }
};

TEST_F(BlockTextureTest, TheCpuDecodingGivesTheDriversTexels) {
  const Sampling texelForPixel{"texel for pixel", D3DTEXF_POINT, 0, 0, 1, 1};
  for (const BlockCase& c : kBlockCases) {
    SCOPED_TRACE(c.name);
    const std::vector<DWORD> byDriver = drawn(BlockTextureStorage::Compressed, c, texelForPixel);
    ASSERT_EQ(byDriver.size(), std::size_t{kSide} * kSide);
    // Seed 0 and side kSide rebuild exactly the blocks that drawn put into level 0, the only level
    // point sampling without a mip filter reads.
    const std::vector<BYTE> blocks = randomBlocks(c.blockBytes, kSide, 0);
    std::vector<BYTE> rgba(std::size_t{kSide} * kSide * 4);
    d3d9gl::decodeBlockLevel(c.format, blocks.data(), kSide, kSide, rgba.data());
    int wrong = 0;
    for (std::size_t i = 0; i < byDriver.size(); i++) {
      const BYTE* t = &rgba[i * 4];
      // Reorders the decoded R, G, B, A bytes into the back buffer's ARGB word: 11 22 33 44 in hex
      // becomes 0x44112233.
      const DWORD decoded = DWORD{t[3]} << 24 | DWORD{t[0]} << 16 | DWORD{t[1]} << 8 | t[2];
      // The count rises on mismatches only, and the first five are printed, so a broken decoder
      // does not flood the log with 4096 lines.
      if (decoded != byDriver[i] && ++wrong <= 5)
        ADD_FAILURE() << "texel " << i % kSide << ", " << i / kSide << ": decoded " << std::hex << decoded
                      << ", the driver " << byDriver[i];
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(BlockTextureTest, DecodedTexturesSampleAsTheDriversOwn) {
  // The second case stretches 0.28 * 64, about 18 texels, over 64 pixels. The third squeezes 2.6 *
  // 64, about 166 texels, into them, which falls between levels 1 and 2 and so blends both. Its
  // coordinates pass 1, so addressing outside the texture is compared too.
  const Sampling samplings[] = {
      {"texel for pixel", D3DTEXF_POINT, 0, 0, 1, 1},
      {"magnified", D3DTEXF_LINEAR, 0.13f, 0.27f, 0.41f, 0.52f},
      {"minified across levels", D3DTEXF_LINEAR, 0.05f, 0.1f, 2.65f, 3.3f},
  };
  for (const BlockCase& c : kBlockCases) {
    for (const Sampling& s : samplings) {
      SCOPED_TRACE(std::string(c.name) + ", " + s.name);
      const std::vector<DWORD> byDriver = drawn(BlockTextureStorage::Compressed, c, s);
      const std::vector<DWORD> decoded = drawn(BlockTextureStorage::Decoded, c, s);
      // Sizes are checked first because drawn returns an empty vector when the texture could not
      // be created, and the loop indexes both vectors.
      ASSERT_EQ(decoded.size(), byDriver.size());
      int wrong = 0;
      for (std::size_t i = 0; i < decoded.size(); i++)
        if (decoded[i] != byDriver[i] && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << i % kSide << ", " << i / kSide << ": " << std::hex << decoded[i]
                        << ", the driver " << byDriver[i];
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
