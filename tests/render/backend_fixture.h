// A D3D9Backend on a recording device, and images with recognisable bytes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/error_log.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "support/recording_device.h"
#include "render/d3d9_backend.h"

// An image of the given size, format and level count whose byte i of the
// block is (seed + i) & 255.
inline ImageBuffer* patternImage(int width, int height, int format, int levels, int seed = 0) {
  ImageBuffer* image = new ImageBuffer;
  image->setPixels(nullptr, width, height, format, true, false);
  image->mipLevelCount = levels;
  size_t bytes = image->getDataSize(0, levels);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  for (size_t i = 0; i < bytes; i++) block[i] = static_cast<unsigned char>(seed + i);
  image->pixels = block;
  return image;
}

inline VolumeBuffer* patternVolume(int width, int height, int depth, int format, int levels) {
  VolumeBuffer* volume = new VolumeBuffer;
  volume->setPixels(nullptr, width, height, depth, format, true, false);
  volume->mipLevelCount = levels;
  size_t bytes = volume->getDataSize(0, levels);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  for (size_t i = 0; i < bytes; i++) block[i] = static_cast<unsigned char>(i);
  volume->pixels = block;
  return volume;
}

// The last entry of the error log, or "" when it is empty.
inline std::string lastLoggedError() {
  unsigned count = errorLog.getCount();
  return count == 0 ? std::string() : std::string(errorLog[count - 1]);
}

class BackendTest : public testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_unique<D3D9Backend>(device.caps, &device);
    device.take();
  }
  void TearDown() override {
    if (backend) {
      backend->releaseAll();
      backend.reset();
    }
    EXPECT_TRUE(device.liveObjects().empty()) << "objects left on the device";
  }
  // The name of the device texture behind a handle.
  std::string textureName(TextureHandle handle) {
    return callArgument(
        static_cast<IUnknown*>(static_cast<IDirect3DBaseTexture9*>(backend->findTexture(handle)->texture)));
  }

  RecordingDevice device;
  std::unique_ptr<D3D9Backend> backend;
};
