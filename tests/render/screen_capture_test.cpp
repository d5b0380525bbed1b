// The client-area capture against a recording device's front buffer.
#include "render/screen_capture.h"

#include <gmock/gmock.h>

#include "support/recording_device.h"

namespace {

class CaptureTest : public testing::Test {
 protected:
  // A screen whose pixel (x, y) holds blue x, green y, red x + y, in the
  // device's B, G, R, A order.
  void makeScreen(UINT width, UINT height) {
    device.frontWidth = width;
    device.frontHeight = height;
    // The buffer is tightly packed at four bytes per pixel, so the pixel at (x, y) starts at byte
    // (y * width + x) * 4.
    device.frontBuffer.resize(width * height * 4);
    for (UINT y = 0; y < height; y++) {
      for (UINT x = 0; x < width; x++) {
        unsigned char* p = &device.frontBuffer[(y * width + x) * 4];
        p[0] = static_cast<unsigned char>(x);
        p[1] = static_cast<unsigned char>(y);
        p[2] = static_cast<unsigned char>(x + y);
        // The capture keeps three bytes per pixel, so this alpha value must not turn up among the
        // captured colours.
        p[3] = 77;
      }
    }
  }
  // Red, green, blue of the captured pixel (x, y).
  std::vector<int> pixel(const ImageBuffer& image, int x, int y) {
    // Captured rows have no padding and three bytes per pixel, so this offset only holds for an
    // RGB8 image.
    const unsigned char* p = image.pixels + (y * image.width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  RecordingDevice device;
};

TEST_F(CaptureTest, CopiesTheClientAreaRedFirst) {
  makeScreen(200, 120);
  device.extraRowPitch = 8;  // rows found by the pitch, not the width
  ImageBuffer image;
  ASSERT_TRUE(captureClientArea(&device, 100, 50, 64, 48, 200, 120, image));
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_EQ(image.format, FORMAT_RGB8);
  EXPECT_EQ(image.mipLevelCount, 1);
  // Image pixel (0, 0) is screen pixel (100, 50), stored as blue 100, green 50, red 150; the
  // capture has to reverse the byte order.
  EXPECT_EQ(pixel(image, 0, 0), (std::vector<int>{150, 50, 100}));
  // The last pixel is screen (163, 97). Its red sum of 260 wraps to 4 in a byte, just as the cast
  // in makeScreen does.
  EXPECT_EQ(pixel(image, 63, 47), (std::vector<int>{(163 + 97) & 255, 97, 163}));
  // The copy surface has the size of the whole screen, not of the 64 by 48 area.
  EXPECT_THAT(device.calls, testing::Contains(call("CreateOffscreenPlainSurface", 200, 120, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SCRATCH, "surf1")));
  EXPECT_THAT(device.calls, testing::Contains(call("LockRect", "surf1", "whole", D3DLOCK_READONLY)));
  EXPECT_TRUE(device.liveObjects().empty());
}

// The device's front buffer holds what lies past the 100 x 80 screen's
// right and bottom edges (up to 200 x 200 here); the capture reads it
// there, and nothing left of or above the screen.
TEST_F(CaptureTest, ReadsPastTheScreensRightAndBottomEdgesOnly) {
  makeScreen(200, 200);
  struct Case {
    int x, y;
  };
  for (Case c : {Case{80, 70}, Case{-10, -5}, Case{160, 180}}) {
    ImageBuffer image;
    ASSERT_TRUE(captureClientArea(&device, c.x, c.y, 40, 20, 100, 80, image));
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 40; x++) {
        int sx = c.x + x, sy = c.y + y;
        bool onFront = sx >= 0 && sx < 200 && sy >= 0 && sy < 200;
        std::vector<int> expected = onFront ? std::vector<int>{(sx + sy) & 255, sy, sx}
                                            : std::vector<int>{0, 0, 0};
        ASSERT_EQ(pixel(image, x, y), expected) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(CaptureTest, FailsWhenTheScreenCopyCannotBeRead) {
  makeScreen(16, 16);
  ImageBuffer image;
  device.refuseLocks = true;
  EXPECT_FALSE(captureClientArea(&device, 0, 0, 8, 8, 16, 16, image));
  // Locks work again here, so the second failure can only come from the refused surface.
  device.refuseLocks = false;
  device.refuse = {"CreateOffscreenPlainSurface"};
  EXPECT_FALSE(captureClientArea(&device, 0, 0, 8, 8, 16, 16, image));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_TRUE(device.liveObjects().empty());
}

}  // namespace
