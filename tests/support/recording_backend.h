// A RenderBackend without a device that records the state it is asked to
// set, for tests of code that draws through the pending state.
#pragma once

#include <vector>

#include "render/render_backend.h"

// The setters for unit, shader, blending, depth and mask store their arguments in inherited state
// that tests can read back. Creating a texture, target or shader reports failure.
class RecordingBackend : public RenderBackend {
 public:
  RecordingBackend() {
    textureUnitCount = 2;
    resetCurrentState();
  }
  // Called here because virtual calls made once this destructor has ended no longer reach the
  // overrides below.
  ~RecordingBackend() override { releaseAll(); }

  bool createRenderTarget(TextureRecord&) override { return false; }
  bool createTexture(TextureRecord&) override { return false; }
  void releaseTexture(TextureRecord&) override {}
  void unbindAllTextures() override {}
  bool createShader(ShaderRecord&, const char*, const char*, const char*) override { return false; }
  void releaseShader(ShaderRecord&) override {}
  void setRenderTarget(TextureHandle, TextureHandle, int) override {}
  void resetRenderTarget() override {}
  void setTextureUnit(int unit) override { currentUnit = unit; }
  void bindTexture(TextureHandle texture) override {
    // Logs changes alone: binding the same texture twice in a row on unit 0 adds at most one
    // entry. The comparison has to come before the assignment below, or no change would be seen.
    if (texture != currentTexture[currentUnit]) boundTextures.push_back({currentUnit, texture});
    currentTexture[currentUnit] = texture;
  }
  void setTextureCombine(int, int) override {}
  void bindShader(ShaderHandle shader) override { currentShader = shader; }
  void setShaderConstant1f(const char*, float) override {}
  void setShaderConstant2f(const char*, const Vector2&) override {}
  void setShaderConstant3f(const char*, const Vector3&) override {}
  void setShaderConstant4f(const char*, const Vector4&) override {}
  void setShaderConstant4x4f(const char*, const Matrix4&) override {}
  void setBlending(int src, int dst, int mode) override {
    applies++;  // apply sets blending exactly once
    currentBlendSrc = src;
    currentBlendDst = dst;
    currentBlendMode = mode;
  }
  void setDepthFunc(int func) override { currentDepthFunc = func; }
  void setMask(int mask) override { currentMask = mask; }

  struct Binding {
    int unit;
    TextureHandle texture;
  };
  // Grows in bind order and is not cleared here, so a test interested in later bindings must clear
  // it or remember its size.
  std::vector<Binding> boundTextures;
  int applies = 0;
};
