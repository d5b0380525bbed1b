// D3D9Backend's textures on a recording device: creation per kind, level
// uploads, failures and render targets.
#include <gmock/gmock.h>

#include <cstring>

#include "backend_fixture.h"
#include "framework/globals.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Whether a recorded level holds exactly `bytes` packed rows of the image's
// level, rowBytes each, at the level's pitch.
void expectLevelHolds(const RecordedLevel& level, const unsigned char* source, size_t rowBytes, size_t rows,
                      const char* what) {
  // One lock and one unlock per level: a second lock would mean the level was written twice, and a
  // missing unlock would leave it held.
  EXPECT_EQ(level.locks, 1) << what;
  EXPECT_EQ(level.unlocks, 1) << what;
  EXPECT_TRUE(level.guardIntact()) << what << ": written past the level";
  // A failed ASSERT leaves only this helper, not the calling test. It stops the row loop from
  // reading across rows when the pitch is smaller than a packed row.
  ASSERT_GE(level.rowPitch, rowBytes) << what;
  for (size_t row = 0; row < rows; row++) {
    // Rows are compared one at a time because the source is packed while the locked level may have
    // padding after each row. The padding itself is not compared.
    EXPECT_EQ(0, std::memcmp(level.bytes.data() + row * level.rowPitch, source + row * rowBytes, rowBytes))
        << what << " row " << row;
  }
}

// DXT1 stores each 4x4 block in 8 bytes. Level 0 (8x8) has 2x2 blocks, so 32 bytes; level 1 (4x4)
// has one block. Levels 2 and 3 are smaller than a block but still take a whole one.
TEST_F(BackendTest, Dxt1TextureUploadsEachLevelWithItsBlockSize) {
  ImageBuffer* image = patternImage(8, 8, FORMAT_DXT1, 4);
  TextureHandle handle = backend->addTexture(image, 0);
  ASSERT_EQ(handle, 0);
  std::string name = textureName(handle);
  EXPECT_EQ(device.callsTo("CreateTexture"),
            std::vector<std::string>{call("CreateTexture", 8, 8, 4, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, name)});
  std::vector<RecordedLevel>& levels = device.levelsOf(name);
  ASSERT_EQ(levels.size(), 4u);
  const size_t sizes[] = {32, 8, 8, 8};
  for (int l = 0; l < 4; l++) {
    EXPECT_EQ(levels[l].dataBytes, sizes[l]);
    // Rows here are rows of blocks, not of pixels: level 0 is two rows of 16 bytes, each later
    // level a single row of 8.
    expectLevelHolds(levels[l], image->getLevelPixels(l), l == 0 ? 16 : 8, l == 0 ? 2 : 1, "DXT1 level");
  }
  EXPECT_TRUE(backend->findTexture(handle)->mipmapped);
}

TEST_F(BackendTest, RowsLandAtTheLockedPitchWhenItIsWiderThanTheImage) {
  // Set before either texture is made, so that both the flat and the volume upload meet padded
  // rows. A copy of the whole level in one piece would put the second row in the wrong place.
  device.extraRowPitch = 12;
  ImageBuffer* image = patternImage(4, 2, FORMAT_RGBA8, 2);
  TextureHandle handle = backend->addTexture(image, 0);
  std::vector<RecordedLevel>& levels = device.levelsOf(textureName(handle));
  expectLevelHolds(levels[0], image->getLevelPixels(0), 16, 2, "level 0");
  expectLevelHolds(levels[1], image->getLevelPixels(1), 8, 1, "level 1");

  VolumeBuffer* volume = patternVolume(2, 2, 2, FORMAT_I8, 1);
  TextureHandle volumeHandle = backend->addVolumeTexture(volume, TEX_KEEP_MIPMAPS);
  RecordedLevel& level = device.levelsOf(textureName(volumeHandle))[0];
  // A row of 2 bytes plus 12 of padding gives a pitch of 14, and two rows make a slice of 28.
  EXPECT_EQ(level.slicePitch, 2 * 14u);
  expectLevelHolds(level, volume->getLevelPixels(0), 2, 2, "slice 0");
  // The packed source has 4 bytes per slice, so slice 1 starts at source byte 4 and its second row
  // at byte 6. On the device side the same rows start at 28 and 42.
  EXPECT_EQ(0, std::memcmp(level.bytes.data() + level.slicePitch, volume->getLevelPixels(0) + 4, 2));
  EXPECT_EQ(0, std::memcmp(level.bytes.data() + level.slicePitch + level.rowPitch, volume->getLevelPixels(0) + 6,
                           2));
}

TEST_F(BackendTest, CubeMapUploadsEveryLevelOfEveryFaceFromItsOwnImage) {
  ImageBuffer* faces[6];
  // The last argument runs from 0 to 200 in steps of 40, one value per face, so that a face
  // uploaded from another face's image would fail the comparison below.
  for (int f = 0; f < 6; f++) faces[f] = patternImage(256, 256, FORMAT_RGBA8, 9, 40 * f);
  TextureHandle handle = backend->addCubemap(faces);
  ASSERT_NE(handle, TEXTURE_NONE);
  std::string name = textureName(handle);
  EXPECT_EQ(device.callsTo("CreateCubeTexture"),
            std::vector<std::string>{
                call("CreateCubeTexture", 256, 9, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, name)});
  // Six faces of nine levels, from 256x256 down to 1x1, make 54 locks.
  EXPECT_EQ(device.callsTo("LockRect").size(), 54u);
  EXPECT_EQ(device.callsTo("UnlockRect").size(), 54u);
  for (int f = 0; f < 6; f++) {
    std::vector<RecordedLevel>& levels = device.levelsOf(name, f);
    for (int l = 0; l < 9; l++) {
      size_t edge = 256 >> l;
      expectLevelHolds(levels[l], faces[f]->getLevelPixels(l), edge * 4, edge, "cube face level");
    }
  }
  TextureRecord* record = backend->findTexture(handle);
  EXPECT_EQ(record->kind, KIND_CUBE);
  EXPECT_EQ(record->image(5), faces[5]);
  // addCubemap takes no flags, so the clamping has to come from the backend itself.
  EXPECT_TRUE(record->clampU && record->clampV);
}

TEST_F(BackendTest, Rgb8ImageBecomesRgba8ForAnX8R8G8B8Texture) {
  ImageBuffer* image = new ImageBuffer;
  auto* block = static_cast<unsigned char*>(std::malloc(6));
  const unsigned char pixels[] = {10, 20, 30, 40, 50, 60};
  std::memcpy(block, pixels, 6);
  image->setPixels(block, 2, 1, FORMAT_RGB8, true, false);
  TextureHandle handle = backend->addTexture(image, 0);
  EXPECT_EQ(device.callsTo("CreateTexture"),
            std::vector<std::string>{
                call("CreateTexture", 2, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, textureName(handle))});
  // The widening changes the caller's image object, so its format differs after the call. Code
  // that keeps a pointer to an RGB8 image must not go on assuming three bytes per pixel.
  EXPECT_EQ(image->format, FORMAT_RGBA8);
  // Only the alpha byte of 255 is added; the three colour bytes keep their order. An image handed
  // in directly is expected to have the device's channel order already, unlike one read by
  // loadTexture.
  const unsigned char expected[] = {10, 20, 30, 255, 40, 50, 60, 255};
  expectLevelHolds(device.levelsOf(textureName(handle))[0], expected, 8, 1, "widened pixels");
}

// The same volume goes in once without flags and once with TEX_KEEP_MIPMAPS. The planted 99 cannot
// come out of averaging 0 to 7, so the byte on the device tells which path was taken.
TEST_F(BackendTest, VolumeLevelsAreRebuiltUnlessKept) {
  for (unsigned flags : {0u, TEX_KEEP_MIPMAPS}) {
    VolumeBuffer* volume = patternVolume(2, 2, 2, FORMAT_I8, 2);
    volume->pixels[8] = 99;  // level 1, which a rebuild replaces by the average
    TextureHandle handle = backend->addVolumeTexture(volume, flags);
    std::vector<RecordedLevel>& levels = device.levelsOf(textureName(handle));
    ASSERT_EQ(levels.size(), 2u);
    // Level 0 holds 0..7: the average (0 + ... + 7 + 4) >> 3 is 4.
    EXPECT_EQ(levels[1].bytes[0], flags == 0 ? 4 : 99) << flags;
  }
}

// Creation can fail in two ways here: the device refuses the named call, or the format has no
// counterpart on the device. Both must end in the same message for the kind, with no handle and no
// slot taken.
TEST_F(BackendTest, CreationFailuresAreLoggedAndInsertNothing) {
  struct Case {
    const char* refuse;
    int kind;
    int format;
    const char* message;
  };
  const Case cases[] = {
      {"", KIND_2D, FORMAT_RGB16, "Couldn't create texture"},  // no device format
      {"", KIND_2D, 99, "Couldn't create texture"},
      {"CreateTexture", KIND_2D, FORMAT_RGBA8, "Couldn't create texture"},
      {"CreateCubeTexture", KIND_CUBE, FORMAT_RGBA8, "Couldn't create cubemap"},
      {"", KIND_CUBE, FORMAT_RGB32F, "Couldn't create cubemap"},
      {"CreateVolumeTexture", KIND_VOLUME, FORMAT_I8, "Couldn't create volumetric texture"},
      {"", KIND_VOLUME, FORMAT_RGB16F, "Couldn't create volumetric texture"},
  };
  for (const Case& c : cases) {
    // The assignment replaces the whole set, so a call refused for one case is accepted again in
    // the next.
    device.refuse = {c.refuse};
    TextureHandle handle = TEXTURE_NONE;
    if (c.kind == KIND_2D) {
      // A format without a device format fails without asking the device.
      ImageBuffer* image = patternImage(4, 4, FORMAT_RGBA8, 1);
      // The image is built as valid RGBA8 and only then relabelled, so its pixels exist and the
      // format is the one thing that can make the call fail.
      image->format = c.format;
      handle = backend->addTexture(image, 0);  // the image is deleted
    } else if (c.kind == KIND_CUBE) {
      ImageBuffer* faces[6];
      for (ImageBuffer*& face : faces) {
        face = patternImage(4, 4, FORMAT_RGBA8, 1);
        face->format = c.format;
      }
      handle = backend->addCubemap(faces);
      for (ImageBuffer* face : faces) delete face;  // they stay the caller's
    } else {
      VolumeBuffer* volume = patternVolume(4, 4, 4, FORMAT_I8, 1);
      volume->format = c.format;
      handle = backend->addVolumeTexture(volume, TEX_KEEP_MIPMAPS);
    }
    EXPECT_EQ(handle, TEXTURE_NONE) << c.message << " " << c.format;
    EXPECT_EQ(lastLoggedError(), c.message);
    // The count includes freed slots, so 0 shows that no slot was ever taken, not just that one
    // was given back.
    EXPECT_EQ(backend->getTextureCount(), 0u);
  }
}

TEST_F(BackendTest, FailedLocksSkipLevelsButTheTextureIsCreated) {
  device.refuseLocks = true;
  TextureHandle handle = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 3), 0);
  ASSERT_NE(handle, TEXTURE_NONE);
  // All three levels (4x4, 2x2, 1x1) are still tried after the first refusal, and a lock that was
  // not obtained must not be unlocked.
  EXPECT_EQ(device.callsTo("LockRect").size(), 3u);
  EXPECT_TRUE(device.callsTo("UnlockRect").empty());
}

TEST_F(BackendTest, DepthTargetIsASurfaceWithoutTexture) {
  TextureHandle depth = backend->addRenderTarget(256, 256, FORMAT_D16, false);
  ASSERT_EQ(depth, 0);
  // Matching the complete log shows that a depth format makes just this one surface, with no
  // texture created beside it. take() also empties the log.
  EXPECT_THAT(device.take(), ElementsAre(call("CreateDepthStencilSurface", 256, 256, D3DFMT_D16,
                                              D3DMULTISAMPLE_NONE, 0, TRUE, "surf1")));
  EXPECT_EQ(backend->findTexture(depth)->texture, kNoDeviceTexture);
  EXPECT_EQ(device.liveObjects(), std::set<std::string>{"surf1"});
  backend->removeTexture(depth);
  EXPECT_TRUE(device.liveObjects().empty());
  EXPECT_EQ(backend->findTexture(depth), nullptr);
}

TEST_F(BackendTest, RenderTargetsMakeTheirSurfacesAndFollowTheWindow) {
  clientWidth = 800;
  clientHeight = 600;
  TextureHandle cube = backend->addCubeRenderTarget(256, FORMAT_RGBA8, false);
  // The last argument ties the target to the window: the requested 64x32 is ignored and the client
  // size of 800x600 is used, for the device texture and for the record. The chained target passes
  // false and keeps 64x32.
  TextureHandle window = backend->addRenderTarget(64, 32, FORMAT_RGBA8, true);
  TextureHandle chained = backend->addRenderTarget(64, 32, FORMAT_RGBA8, false);
  std::vector<std::string> created = device.callsTo("CreateCubeTexture");
  std::vector<std::string> flat = device.callsTo("CreateTexture");
  EXPECT_EQ(created, std::vector<std::string>{call("CreateCubeTexture", 256, 1, D3DUSAGE_RENDERTARGET,
                                                   D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, textureName(cube))});
  EXPECT_THAT(flat, ElementsAre(call("CreateTexture", 800, 600, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, textureName(window)),
                                call("CreateTexture", 64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, textureName(chained))));
  EXPECT_EQ(device.callsTo("GetCubeMapSurface").size(), 6u);
  EXPECT_EQ(backend->findTexture(window)->width, 800);

  // Released and made again in the same slots, at the new client size.
  backend->releaseRenderTargets();
  EXPECT_TRUE(device.liveObjects().empty());
  clientWidth = 1024;
  clientHeight = 768;
  // Drops the calls made so far, so that the check below sees only the re-creation. Textures come
  // back in slot order, the window target before the chained one.
  device.take();
  backend->recreateRenderTargets();
  EXPECT_THAT(device.callsTo("CreateTexture"),
              ElementsAre(call("CreateTexture", 1024, 768, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                               D3DPOOL_DEFAULT, textureName(window)),
                          HasSubstr("CreateTexture(64,32,")));
  EXPECT_EQ(backend->findTexture(window)->height, 768);

  // A refused re-creation leaves a record that binds and targets as none.
  backend->releaseRenderTargets();
  // Only the cube call is refused, so the two flat targets are made again while the cube's slot
  // stays in use without a device object.
  device.refuse = {"CreateCubeTexture"};
  backend->recreateRenderTargets();
  device.take();
  backend->pendingTexture[0] = cube;
  backend->apply();
  // The handle is still a valid one, so apply does make the call, but with a null texture. Passing
  // on a stale pointer from before the release would be an error.
  EXPECT_THAT(device.callsTo("SetTexture"), ElementsAre(call("SetTexture", 0, nullptr)));
  backend->setRenderTarget(cube, TEXTURE_NONE, 1);
  EXPECT_THAT(device.callsTo("SetRenderTarget"), ElementsAre(call("SetRenderTarget", 0, nullptr)));
}

TEST_F(BackendTest, MipmappedRenderTargetsAskForTheWholeChain) {
  backend->addCubeRenderTarget(32, FORMAT_RGBA8, true);
  // A level count of 0 asks Direct3D for the full chain down to 1x1, where the targets made
  // without mipmaps pass 1. The third value, 1, is D3DUSAGE_RENDERTARGET.
  EXPECT_THAT(device.callsTo("CreateCubeTexture"), ElementsAre(HasSubstr("CreateCubeTexture(32,0,1,")));
  device.refuse = {"CreateDepthStencilSurface"};
  EXPECT_EQ(backend->addRenderTarget(16, 16, FORMAT_D24, false), TEXTURE_NONE);
  EXPECT_EQ(backend->getTextureCount(), 1u);
}

}  // namespace
