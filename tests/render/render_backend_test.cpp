// The device-independent half of the renderer, seen through D3D9Backend on
// a recording device: tables, handles, pending state and apply.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstring>

#include "backend_fixture.h"
#include "support/file_bytes.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The unit count is the device's number limited to 16: 8 stays 8, while 32 becomes 16.
TEST(D3D9BackendSetup, TakesUnitsFromTheCapsAndKeepsTheDefaultSurfaces) {
  struct Case {
    DWORD capsUnits;
    int units;
  };
  for (Case c : {Case{8, 8}, Case{16, 16}, Case{32, 16}, Case{1, 1}}) {
    RecordingDevice device;
    // Must be set before the backend is constructed, since the constructor takes the count from
    // these caps.
    device.caps.MaxSimultaneousTextures = c.capsUnits;
    {
      // The extra scope ends the backend's life before the Reset below, which is refused while a
      // default-pool surface is still referenced.
      D3D9Backend backend(device.caps, &device);
      EXPECT_EQ(backend.textureUnitCount, c.units);
      EXPECT_FALSE(backend.rgbOrder);
      EXPECT_THAT(device.calls, ElementsAre("GetRenderTarget(0)", "GetDepthStencilSurface()"));
      EXPECT_EQ(callArgument(backend.backBufferSurface), "backbuffer");
      EXPECT_EQ(callArgument(backend.depthStencilSurface), "depthbuffer");
    }
    // The destructor gives both references back; the device can reset.
    EXPECT_TRUE(SUCCEEDED(device.Reset(&device.resetParameters)));
  }
}

TEST_F(BackendTest, TableGrowsTo32Then64AndReusesTheLowestFreeSlot) {
  EXPECT_EQ(backend->getTextureCapacity(), 0u);
  for (int i = 0; i < 33; i++) {
    EXPECT_EQ(backend->addRenderTarget(4, 4, FORMAT_RGBA8, false), i);
    // Storage is allocated on the first insertion, with 32 slots. Handles 0 to 31 fit in it, and
    // the 33rd target, handle 32, doubles it to 64.
    EXPECT_EQ(backend->getTextureCapacity(), i < 32 ? 32u : 64u) << i;
  }
  backend->removeTexture(3);
  backend->removeTexture(7);
  EXPECT_EQ(backend->findTexture(3), nullptr);
  // Slots 3 and 7 are free, so the next two targets take them in that order, and the third goes to
  // the end as 33. The count ends at 34, which is 33 slots from the loop plus that one.
  EXPECT_EQ(backend->addRenderTarget(4, 4, FORMAT_RGBA8, false), 3);
  EXPECT_EQ(backend->addRenderTarget(4, 4, FORMAT_RGBA8, false), 7);
  EXPECT_EQ(backend->addRenderTarget(4, 4, FORMAT_RGBA8, false), 33);
  EXPECT_EQ(backend->getTextureCount(), 34u);
}

TEST_F(BackendTest, RemovingKeepsOtherHandlesAndTheCount) {
  TextureHandle handles[5];
  for (int i = 0; i < 5; i++) handles[i] = backend->addTexture(patternImage(4, 4, FORMAT_I8, 1, i), 0);
  std::string fifth = textureName(handles[4]);
  backend->removeTexture(handles[3]);
  backend->removeTexture(handles[3]);  // a free slot: nothing
  EXPECT_EQ(backend->addTexture(patternImage(4, 4, FORMAT_I8, 1), 0), 3);
  EXPECT_EQ(backend->getTextureCount(), 5u);
  // Handles are slot indices, so removing slot 3 must not move slot 4 down. The device texture
  // behind handle 4 is the same one as before.
  EXPECT_EQ(textureName(handles[4]), fifth);
}

TEST_F(BackendTest, ReleaseAllSkipsFreeSlotsAndLeavesNothingOnTheDevice) {
  for (int i = 0; i < 4; i++) backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 1), 0);
  backend->addCubeRenderTarget(8, FORMAT_RGBA8, false);
  backend->addRenderTarget(8, 8, FORMAT_D16, false);
  // Images sit in slots 0 to 3, the cube target in 4 and the depth target in 5. Freeing 1 and 4
  // leaves gaps in the middle, so releaseAll has to step over them without releasing anything
  // twice.
  backend->removeTexture(1);
  backend->removeTexture(4);
  ShaderRecord shader;
  shader.inUse = true;
  backend->insertShader(shader);
  backend->insertShader(shader);
  backend->removeShader(0);
  // Texture 2 is left bound, so releaseAll must also forget it as the current texture. Otherwise a
  // later texture in slot 2 would look as if it were bound already.
  backend->pendingTexture[0] = 2;
  backend->apply();
  backend->releaseAll();
  EXPECT_TRUE(device.liveObjects().empty());
  EXPECT_EQ(backend->getTextureCount(), 6u);  // the storage stays
  EXPECT_EQ(backend->findTexture(2), nullptr);
  EXPECT_EQ(backend->currentTexture[0], TEXTURE_NONE);
}

TEST_F(BackendTest, ApplyRightAfterApplyMakesNoDeviceCall) {
  TextureHandle texture = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 1), 0);
  ShaderRecord shader;
  shader.inUse = true;
  ShaderHandle handle = backend->insertShader(shader);
  struct State {
    const char* name;
    void (*set)(RenderBackend&, TextureHandle, ShaderHandle);
  };
  const State states[] = {
      {"defaults", [](RenderBackend&, TextureHandle, ShaderHandle) {}},
      {"overlay",
       [](RenderBackend& r, TextureHandle t, ShaderHandle) {
         r.pendingTexture[0] = t;
         r.pendingBlendSrc = RenderBackend::SRC_ALPHA;
         r.pendingBlendDst = RenderBackend::ONE_MINUS_SRC_ALPHA;
         r.pendingDepthFunc = -1;
         r.pendingMask = 30;
       }},
      {"lit pass",
       [](RenderBackend& r, TextureHandle t, ShaderHandle s) {
         r.pendingShader = s;
         r.pendingTexture[0] = t;
         r.pendingTexture[4] = t;
         r.pendingMask = MASK_DEPTH;
       }},
  };
  for (const State& state : states) {
    state.set(*backend, texture, handle);
    backend->apply();
    device.take();
    // apply puts the pending state back to its defaults, so the state has to be requested again.
    // Without this line the second apply would switch back to the defaults and make calls of its
    // own.
    state.set(*backend, texture, handle);
    backend->apply();
    EXPECT_THAT(device.take(), IsEmpty()) << state.name;
  }
}

// The fields checked below are first given values other than their defaults, so that each reset is
// visible. What was applied stays readable in the current fields, while the pending ones start
// over for the next draw.
TEST_F(BackendTest, ApplyResetsPendingStateToItsDefaults) {
  backend->pendingColorCombine[2] = 4;
  backend->pendingShader = SHADER_NONE;
  backend->pendingBlendSrc = RenderBackend::ONE;
  backend->pendingBlendDst = RenderBackend::ONE;
  backend->pendingBlendMode = RenderBackend::BM_MAX;
  backend->pendingDepthFunc = RenderBackend::ALWAYS;
  backend->pendingMask = 1;
  backend->apply();
  EXPECT_EQ(backend->pendingColorCombine[2], 0);
  EXPECT_EQ(backend->pendingBlendSrc, -1);
  EXPECT_EQ(backend->pendingBlendDst, -1);
  EXPECT_EQ(backend->pendingBlendMode, RenderBackend::BM_ADD);
  EXPECT_EQ(backend->pendingDepthFunc, RenderBackend::LEQUAL);
  EXPECT_EQ(backend->pendingMask, MASK_ALL);
  EXPECT_EQ(backend->currentBlendMode, RenderBackend::BM_MAX);
  EXPECT_EQ(backend->currentDepthFunc, RenderBackend::ALWAYS);
}

TEST_F(BackendTest, UnitsAtOrAboveTheUnitCountAreNeitherAppliedNorReset) {
  ASSERT_EQ(backend->textureUnitCount, 8);
  TextureHandle texture = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 1), 0);
  // With eight units, 7 is the last one in use. Indices 8 and 9 lie inside the arrays but past the
  // count, so neither apply nor resetCurrentState may touch them.
  backend->pendingTexture[7] = texture;
  backend->pendingTexture[8] = texture;
  backend->pendingColorCombine[9] = 4;
  backend->apply();
  EXPECT_THAT(device.callsTo("SetTexture"), ElementsAre(call("SetTexture", 7, textureName(texture))));
  EXPECT_EQ(backend->pendingTexture[7], TEXTURE_NONE);
  EXPECT_EQ(backend->pendingTexture[8], texture);
  EXPECT_EQ(backend->pendingColorCombine[9], 4);
  backend->resetCurrentState();
  EXPECT_EQ(backend->pendingTexture[8], texture);
}

TEST_F(BackendTest, FlagsSetOnlyTheFieldsTheyApplyTo) {
  struct Case {
    unsigned flags;
    bool nearest, clampU, clampV;
  };
  const Case cases[] = {
      {0, false, false, false},
      {TEX_NEAREST, true, false, false},
      {TEX_CLAMP_U | TEX_CLAMP_V, false, true, true},
      // Height in alpha without a normal map, a W clamp on a 2D texture and
      // unknown bits change nothing.
      {TEX_CLAMP_W | TEX_HEIGHT_IN_ALPHA | TEX_KEEP_MIPMAPS | 0x8000, false, false, false},
  };
  for (const Case& c : cases) {
    TextureHandle handle = backend->addTexture(patternImage(4, 4, FORMAT_I8, 3), c.flags);
    TextureRecord* record = backend->findTexture(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nearest, c.nearest) << c.flags;
    EXPECT_EQ(record->clampU, c.clampU) << c.flags;
    EXPECT_EQ(record->clampV, c.clampV) << c.flags;
    EXPECT_FALSE(record->clampW) << c.flags;
    // Follows from the image, not from the flags: a 4x4 image with three levels has its complete
    // chain.
    EXPECT_TRUE(record->mipmapped);
    EXPECT_EQ(record->format, FORMAT_I8) << c.flags;
  }
}

TEST_F(BackendTest, HeightMapBecomesANormalMapWithItsChain) {
  for (unsigned flags : {TEX_NORMALMAP, TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA}) {
    ImageBuffer* height = patternImage(8, 8, FORMAT_I8, 1);
    std::memset(height->pixels, 40, 64);  // flat: every normal points straight up
    TextureHandle handle = backend->addTexture(height, flags);
    ASSERT_NE(handle, TEXTURE_NONE);
    // The record reports RGB8 when no height is kept, although the device texture has four bytes
    // per texel. The fourth is then filled with 255 instead of the height.
    int format = flags & TEX_HEIGHT_IN_ALPHA ? FORMAT_RGBA8 : FORMAT_RGB8;
    D3DFORMAT deviceFormat = flags & TEX_HEIGHT_IN_ALPHA ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    EXPECT_EQ(backend->findTexture(handle)->format, format);
    EXPECT_THAT(device.callsTo("CreateTexture"), ElementsAre(call("CreateTexture", 8, 8, 4, 0, deviceFormat,
                                                                  D3DPOOL_MANAGED, textureName(handle))));
    // Blue first for the device: Z = 254, Y = 127, X = 127, then the height.
    const unsigned char* texel = device.levelsOf(textureName(handle))[3].bytes.data();
    EXPECT_EQ(texel[0], 254);
    EXPECT_EQ(texel[1], 127);
    EXPECT_EQ(texel[2], 127);
    EXPECT_EQ(texel[3], flags & TEX_HEIGHT_IN_ALPHA ? 40 : 255);
    // Empties the log, so that the ElementsAre check in the second round finds one creation and
    // not two.
    device.take();
  }
}

TEST_F(BackendTest, ColourImagesAreGrayedBeforeTheNormalMap) {
  ImageBuffer* colour = patternImage(4, 4, FORMAT_RGBA8, 1);
  TextureHandle handle = backend->addTexture(colour, TEX_NORMALMAP | TEX_HEIGHT_IN_ALPHA);
  ASSERT_NE(handle, TEXTURE_NONE);
  EXPECT_EQ(backend->findTexture(handle)->format, FORMAT_RGBA8);
  // The 4x4 image came with one level, and its normal map has three: 4x4, 2x2 and 1x1.
  EXPECT_EQ(backend->findTexture(handle)->image(0)->mipLevelCount, 3);

  // A format neither conversion takes is refused, not uploaded as it is.
  EXPECT_EQ(backend->addTexture(patternImage(8, 8, FORMAT_DXT1, 1), TEX_NORMALMAP), TEXTURE_NONE);
  EXPECT_EQ(lastLoggedError(), "Couldn't make a normal map");
}

TEST_F(BackendTest, LoadTextureReadsTheFileWithTheRendererChannelOrder) {
  ImageBuffer file;
  auto* block = static_cast<unsigned char*>(std::malloc(8 * 8 * 3));
  // Every pixel has the same colour, so averaging leaves it unchanged and the smallest level can
  // be compared exactly. PNG is lossless, so saving does not alter it either.
  for (int i = 0; i < 64; i++) {
    block[3 * i] = 200;  // red
    block[3 * i + 1] = 100;
    block[3 * i + 2] = 10;  // blue
  }
  file.setPixels(block, 8, 8, FORMAT_RGB8, true, false);
  std::string path = testFilePath(".png");
  ASSERT_TRUE(file.save(path.c_str(), true));
  TextureHandle colour = backend->loadTexture(path.c_str(), 0);
  TextureHandle normals = backend->loadTexture(path.c_str(), TEX_NORMALMAP);
  // The file is removed before the assertions, so a failed load does not leave it on disk.
  std::remove(path.c_str());
  ASSERT_NE(colour, TEXTURE_NONE);
  ASSERT_NE(normals, TEXTURE_NONE);
  EXPECT_THAT(
      device.callsTo("CreateTexture"),
      ElementsAre(call("CreateTexture", 8, 8, 4, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, textureName(colour)),
                  call("CreateTexture", 8, 8, 4, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, textureName(normals))));
  // Blue, green, red in memory; the chain was built from level 0.
  const unsigned char* smallest = device.levelsOf(textureName(colour))[3].bytes.data();
  // The file holds red 200 and blue 10, and the device's first byte is 10: the channels were
  // swapped while loading because the backend's rgbOrder is false. The alpha of 255 was added when
  // RGB8 was widened.
  EXPECT_EQ(smallest[0], 10);
  EXPECT_EQ(smallest[1], 100);
  EXPECT_EQ(smallest[2], 200);
  EXPECT_EQ(smallest[3], 255);
}

}  // namespace
