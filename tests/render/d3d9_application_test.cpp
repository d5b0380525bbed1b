// D3D9Application's frame and device operations on a recording device.
#include "render/d3d9_application.h"

#include <gmock/gmock.h>

#include <cstring>

#include "framework/globals.h"
#include "support/recording_device.h"
#include "render/d3d9_backend.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Without attach() the application has no device, which the first test relies on. The device is
// declared before app and so destroyed after it, because app keeps a pointer to it.
class ApplicationTest : public testing::Test {
 protected:
  void attach() {
    app.device = &device;
    app.renderer = new D3D9Backend(device.caps, &device);
    app.presentParameters.BackBufferWidth = 800;
    app.presentParameters.BackBufferHeight = 600;
    // Drops the calls made while the backend was built, so that tests see only their own.
    device.take();
  }
  RecordingDevice device;
  D3D9Application app;
};

TEST_F(ApplicationTest, ResizeWithoutADeviceChangesNothing) {
  app.onResize(1024, 768);
  EXPECT_EQ(app.presentParameters.BackBufferWidth, 0u);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_THAT(device.calls, IsEmpty());
}

TEST_F(ApplicationTest, FrameIsBracketedAndPresentedWhole) {
  attach();
  app.beginScene();
  EXPECT_FALSE(app.renderFrame());
  app.presentFrame();
  EXPECT_THAT(device.take(), ElementsAre("BeginScene()", "EndScene()", "Present(whole,whole,null,null)"));
}

TEST_F(ApplicationTest, ResizeResetsTheDeviceToTheNewSize) {
  attach();
  // The globals and the arguments carry the same size, so the reset and the viewport must agree on
  // 1024 x 768.
  clientWidth = 1024;
  clientHeight = 768;
  app.onResize(1024, 768);
  EXPECT_EQ(app.presentParameters.BackBufferWidth, 1024u);
  EXPECT_EQ(app.presentParameters.BackBufferHeight, 768u);
  EXPECT_THAT(device.callsTo("Reset"), ElementsAre("Reset(1024,768)"));
  EXPECT_THAT(device.callsTo("SetViewport"), ElementsAre(call("SetViewport", 0, 0, 1024, 768, 0.0f, 1.0f)));
}

TEST_F(ApplicationTest, DestroyDeviceReleasesTheRendererAndIsRepeatable) {
  attach();
  // Gives the renderer a device object to release. The second destroyDevice below finds both
  // pointers null and still succeeds.
  app.renderer->addRenderTarget(8, 8, FORMAT_D16, false);
  EXPECT_TRUE(app.destroyDevice());
  EXPECT_EQ(app.renderer, nullptr);
  EXPECT_EQ(app.device, nullptr);
  EXPECT_TRUE(device.liveObjects().empty());
  EXPECT_TRUE(app.destroyDevice());
}

TEST_F(ApplicationTest, DrawTextUsesTheApplicationFont) {
  attach();
  app.font.glyphs[static_cast<unsigned char>('x')].relativeWidth = 2.0f;
  app.drawText("x", 0.5f, 0.5f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f);
  ASSERT_EQ(device.upDraws.size(), 1u);
  float x1;
  // A vertex takes 24 bytes and begins with its x, so offset 24 is the right edge: 0.5 + 0.1 * 2.0
  // = 0.7.
  std::memcpy(&x1, device.upDraws[0].vertices.data() + 24, 4);  // second vertex
  EXPECT_FLOAT_EQ(x1, 0.7f);
}

}  // namespace
