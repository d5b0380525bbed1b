// A test fixture that draws the demo's own frame offscreen in a private run
// tree of its own, removed with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "tools/offscreen/offscreen_demo.h"
#include "tools/private_run_tree.h"

class OffscreenFixture : public ::testing::Test {
 protected:
  // treeName names the run tree under /tmp.
  explicit OffscreenFixture(const char* treeName) : treeName_(treeName) {}

  void SetUp() override {
    root = makePrivateRunTree(treeName_);
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override {
    offscreen.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // Opens the demo at width x height with the light moving or stopped where
  // its path is at `time`, and draws two frames to warm it up.
  void openDemo(int width, int height, bool movingLight, float time) {
    FrameSettings settings;
    settings.demoFolder = (root / "Demo").string();
    settings.width = width;
    settings.height = height;
    settings.movingLight = movingLight;
    offscreen = std::make_unique<OffscreenDemo>();
    std::string error;
    ASSERT_TRUE(offscreen->open(settings, error)) << error;
    offscreen->warmUp(2, time);
  }

  ShadowDemo& demo() { return offscreen->demo(); }
  // Switches one of the demo's options.
  void setOption(bool DemoOptions::*option, bool on) {
    DemoOptions options = demo().options();
    options.*option = on;
    demo().setOptions(options);
  }

  std::filesystem::path root;
  std::unique_ptr<OffscreenDemo> offscreen;

 private:
  const char* treeName_;
};
