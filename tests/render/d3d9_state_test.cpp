// D3D9Backend's state setters: each calls the device only where the
// requested value differs from the mirror.
#include <gmock/gmock.h>

#include "backend_fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Expected entries go through call(), so enum values are compared in the form it gives them.
std::string renderState(D3DRENDERSTATETYPE state, DWORD value) { return call("SetRenderState", state, value); }

TEST_F(BackendTest, RenderTargetCallsFollowTheMirror) {
  TextureHandle cube = backend->addCubeRenderTarget(16, FORMAT_RGBA8, false);
  TextureHandle depth = backend->addRenderTarget(16, 16, FORMAT_D16, false);
  TextureRecord* cubeRecord = backend->findTexture(cube);
  // For a cube target images[0] is an array of surfaces indexed by face; the depth target keeps
  // its one surface at index 0.
  auto** faces = static_cast<IDirect3DSurface9**>(cubeRecord->images[0]);
  auto** depthSurface = static_cast<IDirect3DSurface9**>(backend->findTexture(depth)->images[0]);
  device.take();

  // The mirror does not yet hold the framebuffer as target, so both surfaces are written. The
  // request that follows names the same pair and makes no call.
  backend->resetRenderTarget();
  EXPECT_THAT(device.take(), ElementsAre(call("SetRenderTarget", 0, "backbuffer"),
                                         call("SetDepthStencilSurface", "depthbuffer")));
  backend->setRenderTarget(FRAMEBUFFER, FRAMEBUFFER, 0);
  EXPECT_THAT(device.take(), IsEmpty());

  backend->setRenderTarget(cube, depth, 2);
  EXPECT_THAT(device.take(), ElementsAre(call("SetRenderTarget", 0, faces[2]),
                                         call("SetDepthStencilSurface", depthSurface[0])));
  // Only the face differs from the last request, so the depth surface is not set again.
  backend->setRenderTarget(cube, depth, 3);
  EXPECT_THAT(device.take(), ElementsAre(call("SetRenderTarget", 0, faces[3])));
  // TEXTURE_NONE sets null surfaces, unlike FRAMEBUFFER, which brings back the device's own two.
  backend->setRenderTarget(TEXTURE_NONE, TEXTURE_NONE, 0);
  EXPECT_THAT(device.take(),
              ElementsAre(call("SetRenderTarget", 0, nullptr), call("SetDepthStencilSurface", nullptr)));
}

TEST_F(BackendTest, BlendingTogglesWithoutRewritingUnchangedFactors) {
  const int SRC_ALPHA = RenderBackend::SRC_ALPHA, INV = RenderBackend::ONE_MINUS_SRC_ALPHA;
  // A source factor of -1 means off. Blending is off already, so nothing is written, and the other
  // two arguments are not recorded either: BM_ADD below needs no BLENDOP call, as it would if
  // BM_MAX had been kept.
  backend->setBlending(-1, RenderBackend::ONE, RenderBackend::BM_MAX);
  EXPECT_THAT(device.take(), IsEmpty());
  backend->setBlending(SRC_ALPHA, INV, RenderBackend::BM_ADD);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ALPHABLENDENABLE, TRUE),
                                         renderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                         renderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)));
  backend->setBlending(-1, 0, 0);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ALPHABLENDENABLE, FALSE)));
  // Off forgot the source factor but kept the destination and the mode.
  backend->setBlending(SRC_ALPHA, INV, RenderBackend::BM_ADD);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ALPHABLENDENABLE, TRUE),
                                         renderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)));
  // Blending is still on, so the enable is not repeated; both factors and the mode differ, and
  // each is written once.
  backend->setBlending(RenderBackend::ONE, RenderBackend::ONE, RenderBackend::BM_SUBTRACT);
  EXPECT_THAT(device.take(),
              ElementsAre(renderState(D3DRS_SRCBLEND, D3DBLEND_ONE), renderState(D3DRS_DESTBLEND, D3DBLEND_ONE),
                          renderState(D3DRS_BLENDOP, D3DBLENDOP_SUBTRACT)));
}

TEST_F(BackendTest, DepthTestTurnsOffAndBackOn) {
  // The mirror starts not knowing the device's depth test, so either
  // request is written.
  backend->setDepthFunc(-1);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ZENABLE, D3DZB_FALSE)));
  // Makes the mirror forget the depth test again, so that turning it on is also tried from the
  // unknown state.
  backend->resetCurrentState();
  backend->setDepthFunc(RenderBackend::GEQUAL);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ZENABLE, D3DZB_TRUE),
                                         renderState(D3DRS_ZFUNC, D3DCMP_GREATEREQUAL)));
  backend->setDepthFunc(-1);
  device.take();
  // Leaving the off state takes two calls, the enable and then the comparison.
  backend->setDepthFunc(RenderBackend::LESS);
  EXPECT_THAT(device.take(),
              ElementsAre(renderState(D3DRS_ZENABLE, D3DZB_TRUE), renderState(D3DRS_ZFUNC, D3DCMP_LESS)));
  backend->setDepthFunc(-1);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ZENABLE, D3DZB_FALSE)));
  backend->setDepthFunc(RenderBackend::LEQUAL);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ZENABLE, D3DZB_TRUE), renderState(D3DRS_ZFUNC, 4)));
  // The test is already on, so a new comparison alone is a single call.
  backend->setDepthFunc(RenderBackend::GREATER);
  EXPECT_THAT(device.take(), ElementsAre(renderState(D3DRS_ZFUNC, D3DCMP_GREATER)));
}

// The steps build on each other, since each one is compared with the mask the step before it left.
// The lowest bit controls depth writes and the four above it the colour channels: going from 31 to
// 30 touches only depth, while going from 30 to 1 turns depth on and all colours off, which takes
// two calls. The device gets the colour bits shifted down by one, so 31 becomes 15.
TEST_F(BackendTest, WriteMaskChangesOnlyTheStatesWhoseBitsDiffer) {
  struct Step {
    int mask;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {31, {}},
      {30, {renderState(D3DRS_ZWRITEENABLE, 0)}},
      {1, {renderState(D3DRS_ZWRITEENABLE, 1), renderState(D3DRS_COLORWRITEENABLE, 0)}},
      {MASK_DEPTH | MASK_RED | MASK_ALPHA, {renderState(D3DRS_COLORWRITEENABLE, 1 | 8)}},
      {31, {renderState(D3DRS_COLORWRITEENABLE, 15)}},
  };
  for (const Step& step : steps) {
    backend->setMask(step.mask);
    EXPECT_EQ(device.take(), step.calls) << step.mask;
  }
}

TEST_F(BackendTest, BindingWritesTheSamplerStatesThatTravelWithTheTexture) {
  // Three levels are the whole chain of a 4 x 4 image (4, 2, 1), so these textures are bound with
  // a linear mip filter.
  TextureHandle first = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 3), 0);
  TextureHandle second = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 3), 0);
  TextureHandle volume = backend->addVolumeTexture(patternVolume(4, 4, 4, FORMAT_I8, 1),
                                                   TEX_KEEP_MIPMAPS | TEX_NEAREST | TEX_CLAMP_W);
  device.take();

  // The unit chosen here is the one that the following binds address, both for the texture and for
  // its sampler states.
  backend->setTextureUnit(2);
  backend->bindTexture(first);
  backend->bindTexture(first);
  const std::vector<std::string> mipmappedLinearWrap = {
      call("SetSamplerState", 2, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR),
      call("SetSamplerState", 2, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
      call("SetSamplerState", 2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR),
      call("SetSamplerState", 2, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      call("SetSamplerState", 2, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP)};
  // The second bind of the same texture must add nothing, so the list holds one SetTexture
  // followed by five sampler states, compared in this order.
  std::vector<std::string> expected = {call("SetTexture", 2, textureName(first))};
  expected.insert(expected.end(), mipmappedLinearWrap.begin(), mipmappedLinearWrap.end());
  EXPECT_EQ(device.take(), expected);

  // Identical sampler settings are written again with another texture.
  backend->bindTexture(second);
  expected = {call("SetTexture", 2, textureName(second))};
  expected.insert(expected.end(), mipmappedLinearWrap.begin(), mipmappedLinearWrap.end());
  EXPECT_EQ(device.take(), expected);

  // A volume has a third address mode, so there is one state more. Only W is clamped, as the flags
  // ask; U and V still wrap. TEX_NEAREST gives point filtering for both minifying and magnifying,
  // and no mip filter is used.
  backend->bindTexture(volume);
  EXPECT_THAT(device.take(), ElementsAre(call("SetTexture", 2, textureName(volume)),
                                         call("SetSamplerState", 2, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
                                         call("SetSamplerState", 2, D3DSAMP_MINFILTER, D3DTEXF_POINT),
                                         call("SetSamplerState", 2, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
                                         call("SetSamplerState", 2, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
                                         call("SetSamplerState", 2, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
                                         call("SetSamplerState", 2, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP)));
  // Unbinding writes just the null texture; sampler states are left as they are.
  backend->bindTexture(TEXTURE_NONE);
  EXPECT_THAT(device.take(), ElementsAre(call("SetTexture", 2, nullptr)));
  // The mirror is kept per unit, so what was bound on unit 2 plays no part here.
  backend->setTextureUnit(1);
  backend->bindTexture(TEXTURE_NONE);  // unit 1 has none already
  EXPECT_THAT(device.take(), IsEmpty());
}

// Colour states come before alpha states, and within each the operation comes before its
// arguments. ElementsAre compares the order as well, so a change in the order of the writes fails
// here.
TEST_F(BackendTest, CombineModesSetTheirStageStatesInColumnOrder) {
  backend->setTextureUnit(1);
  // The mirror starts not knowing the stage (the device's is disabled), so
  // even a modulate is written; then it is known.
  backend->setTextureCombine(COMBINE_MODULATE, COMBINE_MODULATE);
  EXPECT_THAT(device.take(), ElementsAre(call("SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG2, D3DTA_TEXTURE),
                                         call("SetTextureStageState", 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                                         call("SetTextureStageState", 1, D3DTSS_ALPHAARG1, D3DTA_CURRENT),
                                         call("SetTextureStageState", 1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE)));
  backend->setTextureCombine(COMBINE_MODULATE, COMBINE_MODULATE);
  EXPECT_THAT(device.take(), IsEmpty());
  backend->setTextureCombine(COMBINE_LERP_BY_DIFFUSE, COMBINE_DOT3);  // a dot product has no alpha form
  // Interpolation takes a third argument: ARG0, the diffuse value, weighs texture against current.
  // No alpha call appears for the dot product.
  EXPECT_THAT(device.take(), ElementsAre(call("SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_LERP),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG2, D3DTA_CURRENT),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG0, D3DTA_DIFFUSE)));
  backend->setTextureCombine(COMBINE_KEEP, COMBINE_CURRENT);  // keep changes nothing but is recorded
  EXPECT_THAT(device.take(), ElementsAre(call("SetTextureStageState", 1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                                         call("SetTextureStageState", 1, D3DTSS_ALPHAARG1, D3DTA_CURRENT)));
  EXPECT_EQ(backend->currentColorCombine[1], COMBINE_KEEP);
  // The alpha mode equals the recorded one, so only the three colour states are written.
  backend->setTextureCombine(COMBINE_MODULATE, COMBINE_CURRENT);
  EXPECT_THAT(device.take(), ElementsAre(call("SetTextureStageState", 1, D3DTSS_COLOROP, D3DTOP_MODULATE),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG1, D3DTA_CURRENT),
                                         call("SetTextureStageState", 1, D3DTSS_COLORARG2, D3DTA_TEXTURE)));
  backend->setTextureCombine(3, 42);  // unknown modes change nothing
  EXPECT_THAT(device.take(), IsEmpty());
}

TEST_F(BackendTest, UnbindAllTexturesClearsEveryUnitWithoutTouchingTheMirror) {
  TextureHandle texture = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 1), 0);
  // Goes through the pending state and apply(), so that the mirror holds a texture for unit 0
  // before the units are cleared.
  backend->pendingTexture[0] = texture;
  backend->apply();
  device.take();
  backend->unbindAllTextures();
  std::vector<std::string> expected;
  expected.reserve(8);
  // All eight units are set to null, even the seven that had no texture, because this call does
  // not consult the mirror.
  for (int unit = 0; unit < 8; unit++) expected.push_back(call("SetTexture", unit, nullptr));
  EXPECT_EQ(device.take(), expected);
  // The mirror still names the texture although the device no longer has it. As a bind is compared
  // with the mirror, binding the same texture to unit 0 now would make no device call.
  EXPECT_EQ(backend->currentTexture[0], texture);
}

}  // namespace
