// D3D9Backend: the renderer over a Direct3D 9 device.
//
// Image textures live in the managed pool and survive device resets; render
// targets and the kept references to the device's own colour and depth
// surfaces live in the default pool, so the device layer releases them
// before a reset (releaseRenderTargets, releaseDefaultSurfaces) and makes
// them again after it (acquireDefaultSurfaces, recreateRenderTargets), in
// the same slots, so every handle stays valid.
//
// Every state setter compares with the current mirror and calls the device
// only on a difference, so an unchanged state costs one comparison.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "render/render_backend.h"

class D3D9Backend : public RenderBackend {
 public:
  // The device's 8-bit colour formats keep blue first: the rgbOrder of
  // every D3D9Backend.
  static constexpr bool kRgbOrder = false;

  // Draws on target, which it does not own. caps gives the number of texture units.
  D3D9Backend(const D3DCAPS9& caps, IDirect3DDevice9* target);
  // The records' device objects must already be gone (releaseAll).
  ~D3D9Backend() override;

  bool createRenderTarget(TextureRecord& record) override;
  bool createTexture(TextureRecord& record) override;
  void releaseTexture(TextureRecord& record) override;
  void unbindAllTextures() override;
  bool createShader(ShaderRecord& record, const char* vertexText, const char* pixelText,
                    const char* define) override;
  void releaseShader(ShaderRecord& record) override;
  void setRenderTarget(TextureHandle color, TextureHandle depth, int face) override;
  void resetRenderTarget() override;
  void setTextureUnit(int unit) override;
  void bindTexture(TextureHandle handle) override;
  void setTextureCombine(int colorMode, int alphaMode) override;
  void bindShader(ShaderHandle handle) override;
  void setShaderConstant1f(const char* name, float value) override;
  void setShaderConstant2f(const char* name, const Vector2& value) override;
  void setShaderConstant3f(const char* name, const Vector3& value) override;
  void setShaderConstant4f(const char* name, const Vector4& value) override;
  void setShaderConstant4x4f(const char* name, const Matrix4& value) override;
  void setBlending(int src, int dst, int mode) override;
  void setDepthFunc(int func) override;
  void setMask(int mask) override;

  // Around a device reset.
  void releaseRenderTargets();
  void recreateRenderTargets();
  void acquireDefaultSurfaces();
  void releaseDefaultSurfaces();

  IDirect3DDevice9* device;                          // not owned
  IDirect3DSurface9* backBufferSurface = nullptr;    // stands for color -2
  IDirect3DSurface9* depthStencilSurface = nullptr;  // stands for depth -2

 private:
  // The surface a render-target record offers for a face, or null.
  IDirect3DSurface9* targetSurface(TextureHandle handle, int face);
  // Sets one side (colour or alpha) of the selected unit's stage.
  void setCombineSide(bool alpha, int mode);
};

// The device format of a PixelFormat; D3DFMT_UNKNOWN for formats without one
// and for values outside the table.
D3DFORMAT d3dFormatOf(int pixelFormat);

// The texture slot of a record that holds no device texture: a depth target,
// or a render target whose device objects are released or could not be
// re-made after a reset. Never handed to the device.
extern void* const kNoDeviceTexture;
