// The device layer's steps against a recording device: present parameters,
// the shader-model check and the reset sequence.
#include "render/device_setup.h"

#include <gmock/gmock.h>

#include "backend_fixture.h"
#include "framework/globals.h"

using testing::ElementsAre;

namespace {

// Each case changes only the bit depths; the other fields of FramebufferFormat keep their
// defaults, which is why no multisampling is expected in the loop. The client rectangle gives the
// back buffer size.
TEST(PresentParameters, FollowTheFramebufferRequest) {
  struct Case {
    const char* name;
    int alphaBits, depthBits, stencilBits;
    D3DFORMAT backBuffer;
    BOOL autoDepth;
    D3DFORMAT depth;
  };
  const Case cases[] = {
      {"defaults", 8, 24, 0, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24X8},
      {"16-bit depth", 8, 16, 0, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16},
      {"24/8", 8, 24, 8, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8},
      {"no depth", 8, 0, 0, D3DFMT_A8R8G8B8, FALSE, D3DFMT_D16},
      {"no alpha", 0, 24, 0, D3DFMT_X8R8G8B8, TRUE, D3DFMT_D24X8},
  };
  for (const Case& c : cases) {
    FramebufferFormat format;
    format.alphaBits = c.alphaBits;
    format.depthBits = c.depthBits;
    format.stencilBits = c.stencilBits;
    // Windowed, with a refresh rate of 75 passed in on purpose: Direct3D accepts only 0 for a
    // windowed swap chain, so the rate must be dropped.
    D3DPRESENT_PARAMETERS p = makePresentParameters(format, RECT{0, 0, 800, 600}, false, 75);
    EXPECT_EQ(p.BackBufferWidth, 800u) << c.name;
    EXPECT_EQ(p.BackBufferHeight, 600u) << c.name;
    EXPECT_EQ(p.BackBufferFormat, c.backBuffer) << c.name;
    EXPECT_EQ(p.BackBufferCount, 1u) << c.name;
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE) << c.name;
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD) << c.name;
    EXPECT_EQ(p.hDeviceWindow, nullptr) << c.name;
    EXPECT_EQ(p.Windowed, TRUE) << c.name;
    EXPECT_EQ(p.EnableAutoDepthStencil, c.autoDepth) << c.name;
    // The depth format has no meaning when no depth buffer is requested, so the D16 in the "no
    // depth" row is a filler that is never compared.
    if (c.autoDepth) {
      EXPECT_EQ(p.AutoDepthStencilFormat, c.depth) << c.name;
    }
    EXPECT_EQ(p.Flags, 0u) << c.name;
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u) << c.name;
    EXPECT_EQ(p.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE)) << c.name;
  }
  FramebufferFormat format;
  format.samples = 4;
  // In full screen the rate does go through, 60 in and 60 out, and four samples select the
  // matching multisample type.
  D3DPRESENT_PARAMETERS full = makePresentParameters(format, RECT{0, 0, 1024, 768}, true, 60);
  EXPECT_EQ(full.Windowed, FALSE);
  EXPECT_EQ(full.FullScreen_RefreshRateInHz, 60u);
  EXPECT_EQ(full.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
}

// Both versions must reach 2.0. One that is too old is enough to fail, as with pixel 3.0 and
// vertex 1.1, and the message then names both, including the one that would have passed.
TEST(ShaderModelCheck, NamesBothVersionsOfATooOldDevice) {
  struct Case {
    DWORD pixel, vertex;
    bool passes;
    const char* versions;
  };
  const Case cases[] = {
      {D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), true, nullptr},
      {D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), true, nullptr},
      {D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1), false, "pixel shader 1.4 and vertex shader 1.1"},
      {D3DPS_VERSION(3, 0), D3DVS_VERSION(1, 1), false, "pixel shader 3.0 and vertex shader 1.1"},
      {D3DPS_VERSION(1, 3), D3DVS_VERSION(2, 0), false, "pixel shader 1.3 and vertex shader 2.0"},
  };
  for (const Case& c : cases) {
    D3DCAPS9 caps = {};
    caps.PixelShaderVersion = c.pixel;
    caps.VertexShaderVersion = c.vertex;
    // The log is global and may hold entries from earlier tests, so the check counts from here.
    // The new lines are then found at before and before + 1.
    unsigned before = errorLog.getCount();
    EXPECT_EQ(checkShaderModel(caps), c.passes);
    if (c.passes) {
      EXPECT_EQ(errorLog.getCount(), before);
      continue;
    }
    // The log keeps one entry per line.
    ASSERT_EQ(errorLog.getCount(), before + 2);
    EXPECT_STREQ(errorLog[before], "This demo requires pixel and vertex shader version 2.0.");
    EXPECT_EQ(std::string(errorLog[before + 1]),
              std::string("Your card and driver only supports ") + c.versions);
  }
}

TEST_F(BackendTest, ResetReleasesDefaultPoolObjectsAndKeepsEveryHandle) {
  clientWidth = 800;
  clientHeight = 600;
  // The image texture lives in the managed pool and survives a reset. The three targets after it
  // are in the default pool and must be released first, then made again in their slots.
  TextureHandle image = backend->addTexture(patternImage(4, 4, FORMAT_RGBA8, 1), 0);
  TextureHandle cube = backend->addCubeRenderTarget(256, FORMAT_RGBA8, false);
  TextureHandle depth = backend->addRenderTarget(256, 256, FORMAT_D16, false);
  TextureHandle window = backend->addRenderTarget(1, 1, FORMAT_RGBA8, true);
  std::string imageTexture = textureName(image);
  // Gives the device a bound texture, blending and render targets before the reset. Without them
  // the later checks could not tell a mirror that was cleared from one that was never filled.
  backend->pendingTexture[0] = image;
  backend->pendingBlendSrc = RenderBackend::ONE;
  backend->pendingBlendDst = RenderBackend::ONE;
  backend->apply();
  backend->setRenderTarget(cube, depth, 1);
  device.take();

  // The new size is given twice: window-sized targets read these globals, while the back buffer
  // takes the size passed to resetDevice. The two have to agree.
  clientWidth = 1024;
  clientHeight = 768;
  D3DPRESENT_PARAMETERS parameters = makePresentParameters(FramebufferFormat(), RECT{0, 0, 800, 600}, false, 0);
  resetDevice(&device, *backend, parameters, 1024, 768);

  std::vector<std::string> calls = device.take();
  ASSERT_GE(calls.size(), 6u);
  // The device refuses a reset while default-pool objects live: it went
  // through, at the new size.
  EXPECT_EQ(calls[0], "Reset(1024,768)");
  // The device was handed the new size, and the caller's structure was updated to it as well, so
  // the next reset starts from the size in force.
  EXPECT_EQ(device.resetParameters.BackBufferWidth, 1024u);
  EXPECT_EQ(parameters.BackBufferHeight, 768u);
  // A reset returns render states to Direct3D's defaults, where lighting and culling are on, so
  // both have to be switched off again before anything is drawn.
  EXPECT_EQ(calls[1], call("SetRenderState", D3DRS_LIGHTING, FALSE));
  EXPECT_EQ(calls[2], call("SetRenderState", D3DRS_CULLMODE, D3DCULL_NONE));
  // The old back buffer and depth surface had to be released for the reset, so they are fetched
  // anew. Further down, the name "backbuffer2" shows that the renderer holds the new surface and
  // not the old one.
  EXPECT_EQ(calls[3], "GetRenderTarget(0)");
  EXPECT_EQ(calls[4], "GetDepthStencilSurface()");
  EXPECT_EQ(calls.back(), call("SetViewport", 0, 0, 1024, 768, 0.0f, 1.0f));
  EXPECT_EQ(callArgument(backend->backBufferSurface), "backbuffer2");

  // Same slots; the image texture was kept, the targets were made again.
  EXPECT_EQ(textureName(image), imageTexture);
  EXPECT_NE(backend->findTexture(cube)->texture, nullptr);
  EXPECT_EQ(backend->findTexture(window)->width, 1024);
  EXPECT_EQ(backend->findTexture(window)->height, 768);
  EXPECT_EQ(backend->findTexture(cube)->width, 256);

  // The mirror matches the reset device: the same state is set again.
  backend->pendingTexture[0] = image;
  backend->pendingBlendSrc = RenderBackend::ONE;
  backend->pendingBlendDst = RenderBackend::ONE;
  backend->apply();
  EXPECT_THAT(device.callsTo("SetTexture"), ElementsAre(call("SetTexture", 0, imageTexture)));
  EXPECT_EQ(device.callsTo("SetRenderState").front(), call("SetRenderState", D3DRS_ALPHABLENDENABLE, TRUE));
  device.take();
  backend->setRenderTarget(cube, depth, 1);
  // The same two targets were set before the reset. Were they still remembered as current, the
  // calls could be skipped and the device would go on drawing to its back buffer.
  EXPECT_EQ(device.take().size(), 2u);
}

TEST_F(BackendTest, ARefusedResetSaysSoAndKeepsTheSizeTheDeviceHas) {
  D3DPRESENT_PARAMETERS parameters = makePresentParameters(FramebufferFormat(), RECT{0, 0, 800, 600}, false, 0);
  device.refuse.insert("Reset");
  device.take();
  // On failure the attempted size shows up in the call log but must not stay in the parameters,
  // which go back to 800x600 to match the buffers the device still has.
  EXPECT_FALSE(resetDevice(&device, *backend, parameters, 32767, 32767));
  EXPECT_EQ(parameters.BackBufferWidth, 800u);
  EXPECT_EQ(parameters.BackBufferHeight, 600u);
  std::vector<std::string> calls = device.take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "Reset(32767,32767)");
  // The renderer holds the device's surfaces again, the ones it still has.
  EXPECT_NE(backend->backBufferSurface, nullptr);
  device.refuse.clear();
  // A later attempt has to work, so the failed one may not leave behind a reference that blocks
  // the reset.
  EXPECT_TRUE(resetDevice(&device, *backend, parameters, 1024, 768));
  EXPECT_EQ(parameters.BackBufferWidth, 1024u);
}

TEST_F(BackendTest, ResetToAnEmptyClientAreaKeepsTheBackBuffer) {
  D3DPRESENT_PARAMETERS parameters = makePresentParameters(FramebufferFormat(), RECT{0, 0, 800, 600}, false, 0);
  // A minimised window has a client area of 0x0. No call may reach the device at all, and the
  // parameters keep the last real size for when the window comes back.
  resetDevice(&device, *backend, parameters, 0, 0);
  EXPECT_TRUE(device.take().empty());
  EXPECT_EQ(parameters.BackBufferWidth, 800u);
}

}  // namespace
