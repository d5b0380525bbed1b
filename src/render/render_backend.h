// RenderBackend: the abstract renderer through which the application and the
// demo reach the graphics device.
//
// It owns two tables, textures (2D, cube, volume, render targets) and
// shaders, and hands out handles that are slot indices into them. A removed
// record stays where it is, marked free; the next insertion reuses the
// lowest free slot, and the count never shrinks, so a handle never changes.
//
// The draw state is held twice: the pending copy, which callers fill field
// by field before a draw, and the current copy, which mirrors the device.
// apply() pushes pending through the virtual setters (which touch the device
// only where pending and current differ) and then resets pending to its
// defaults, so every draw states everything it needs:
//
//   renderer->pendingTexture[0] = colourMap;
//   renderer->pendingShader = shader;
//   renderer->apply();
//   renderer->setShaderConstant3f("lightPos", lightPos);  // after apply
//   ...draw on the device...
//
// Render targets are switched directly (setRenderTarget, resetRenderTarget)
// and stay in effect until changed.
#pragma once

#include <cstdint>

#include "framework/overlay_renderer.h"
#include "image/pixel_format.h"
#include "framework/render_handles.h"
#include "util/growable_array.h"

class ImageBuffer;
class VolumeBuffer;
struct Vector2;
struct Vector3;
struct Vector4;
struct Matrix4;

// What a texture record holds on the device.
enum TextureKind : int32_t {
  KIND_2D = 0,
  KIND_CUBE = 1,
  KIND_VOLUME = 2,
};

// Flags of addTexture, loadTexture and addVolumeTexture; other bits are
// ignored.
constexpr unsigned TEX_PLAIN = 0;            // none: a colour map, filtered, wrapped, mip chain built
constexpr unsigned TEX_NORMALMAP = 1;        // 2D: a height map, made a normal map
constexpr unsigned TEX_HEIGHT_IN_ALPHA = 2;  // with TEX_NORMALMAP: height kept in alpha
constexpr unsigned TEX_KEEP_MIPMAPS = 4;     // volume: the chain is already complete
constexpr unsigned TEX_NEAREST = 8;          // point sampling
constexpr unsigned TEX_CLAMP_U = 256;
constexpr unsigned TEX_CLAMP_V = 512;
constexpr unsigned TEX_CLAMP_W = 1024;  // volume only

// The write mask: a plain bit set.
constexpr int MASK_DEPTH = 1;
constexpr int MASK_RED = 2;
constexpr int MASK_GREEN = 4;
constexpr int MASK_BLUE = 8;
constexpr int MASK_ALPHA = 16;
constexpr int MASK_COLOR = MASK_RED | MASK_GREEN | MASK_BLUE | MASK_ALPHA;
constexpr int MASK_ALL = MASK_DEPTH | MASK_COLOR;

// The fixed-function combine of a texture unit (pendingColorCombine,
// pendingAlphaCombine, setTextureCombine): how the unit's result is made
// from the previous unit's (current), its texture and the vertex colour
// (diffuse). COMBINE_KEEP, 3 and values outside the list leave the unit's
// stage as it is; a dot product has no alpha form.
enum CombineMode : int32_t {
  COMBINE_KEEP = 0,
  COMBINE_MODULATE = 1,             // current x texture
  COMBINE_DOT3 = 2,                 // current . texture, colour side only
  COMBINE_ADD = 4,                  // current + texture
  COMBINE_TEXTURE = 5,              // texture
  COMBINE_CURRENT = 6,              // current
  COMBINE_LERP_BY_DIFFUSE = 7,      // texture to current by diffuse
  COMBINE_LERP_BY_TEXTURE = 8,      // diffuse to current by texture
  COMBINE_BLEND_TEXTURE_ALPHA = 9,  // current to texture by the texture's alpha
};

// A current value that matches no request: the mirror does not know what
// the device holds, so the next setter writes the requested value.
constexpr int32_t STATE_UNKNOWN = INT32_MIN;

// Number of texture units the draw state can cover.
constexpr int kMaxTextureUnits = 16;

// One slot of the texture table. A free slot has an empty texture; a depth
// target has no texture and carries a backend-chosen marker there instead.
struct TextureRecord {
  void* texture = nullptr;  // the backend's texture object
  int32_t kind = KIND_2D;
  int32_t width = 0;   // level 0; edge length of a cube map
  int32_t height = 0;  // level 0
  int32_t depth = 0;   // level 0; 1 for 2D textures and cube maps
  int32_t format = 0;  // PixelFormat; FORMAT_D16/FORMAT_D24 make a depth target
  // Image textures: the owned ImageBuffer (2D), VolumeBuffer (volume) or six
  // face ImageBuffers (+X, -X, +Y, -Y, +Z, -Z). Render targets: entry 0 is
  // the backend's list of surfaces, one per face, owned by the record.
  void* images[6] = {};
  bool clampU = false;  // clamp when true, wrap when false
  bool clampV = false;
  bool clampW = false;             // volume textures only
  bool mipmapped = false;          // more than one level: mip filtering
  bool nearest = false;            // point sampling
  bool renderTarget = false;       // device objects re-made around a reset
  bool followsWindowSize = false;  // 2D target sized from the client area

  bool inUse() const { return texture != nullptr; }
  bool isDepthTarget() const { return format == FORMAT_D16 || format == FORMAT_D24; }
  ImageBuffer* image(int face) const { return static_cast<ImageBuffer*>(images[face]); }
  VolumeBuffer* volume() const { return static_cast<VolumeBuffer*>(images[0]); }
};

// One slot of the shader table: a vertex and a pixel program, either of
// which may be absent, with the constant tables of compiled programs.
struct ShaderRecord {
  bool inUse = false;  // set once createShader has filled it
  void* vertexShader = nullptr;
  void* pixelShader = nullptr;
  void* vertexConstants = nullptr;  // empty for an assembled program
  void* pixelConstants = nullptr;
};

// The work on the CPU that loadTexture and addTexture do before the device
// sees an image, apart from them, so that an image can be made ready on
// another thread and added later. readTextureImage reads a file as
// loadTexture does for the flags (false when it cannot be read);
// prepareTextureImage makes a height map (TEX_NORMALMAP) a normal map with
// its mip chain, and leaves any other image as it is (false when the
// conversion refuses it). rgbOrder is the backend's.
bool readTextureImage(ImageBuffer& image, const char* path, unsigned flags, bool rgbOrder);
bool prepareTextureImage(ImageBuffer& image, unsigned flags, bool rgbOrder);

class RenderBackend : public OverlayRenderer {
 public:
  // Blend factors, blend modes and depth comparisons, with the numbers the
  // Direct3D 9 device gives them (its backend checks that they agree).
  enum BlendFactor : int32_t {
    ZERO = 1,
    ONE = 2,
    SRC_COLOR = 3,
    ONE_MINUS_SRC_COLOR = 4,
    SRC_ALPHA = 5,
    ONE_MINUS_SRC_ALPHA = 6,
    DST_ALPHA = 7,
    ONE_MINUS_DST_ALPHA = 8,
    DST_COLOR = 9,
    ONE_MINUS_DST_COLOR = 10,
    SRC_ALPHA_SATURATE = 11,
  };
  enum BlendMode : int32_t { BM_ADD = 1, BM_SUBTRACT = 2, BM_REVERSE_SUBTRACT = 3, BM_MIN = 4, BM_MAX = 5 };
  enum DepthComparison : int32_t {
    NEVER = 1,
    LESS = 2,
    EQUAL = 3,
    LEQUAL = 4,
    GREATER = 5,
    NOTEQUAL = 6,
    GEQUAL = 7,
    ALWAYS = 8,
  };

  RenderBackend() = default;
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;

  // ---- Device-specific operations, in this order ------------------------
  virtual bool createRenderTarget(TextureRecord& record) = 0;
  // Makes the device texture of an image record and uploads every level.
  virtual bool createTexture(TextureRecord& record) = 0;
  virtual void releaseTexture(TextureRecord& record) = 0;
  virtual void unbindAllTextures() = 0;
  // Either text may be null: no program of that kind. A non-null define
  // is a macro both programs are built with (defined as 1).
  virtual bool createShader(ShaderRecord& record, const char* vertexText, const char* pixelText,
                            const char* define) = 0;
  virtual void releaseShader(ShaderRecord& record) = 0;
  virtual ~RenderBackend() = default;
  // color -2: the window's buffer; depth -2: the device's depth buffer;
  // -1: none. face selects the cube face of a cube target.
  virtual void setRenderTarget(TextureHandle color, TextureHandle depth, int face) = 0;
  virtual void resetRenderTarget() = 0;
  virtual void setTextureUnit(int unit) = 0;
  virtual void bindTexture(TextureHandle texture) = 0;
  virtual void setTextureCombine(int colorMode, int alphaMode) = 0;
  // -1 unbinds both programs.
  virtual void bindShader(ShaderHandle shader) = 0;
  // Named constants of the bound shader, set at once (not pending state).
  virtual void setShaderConstant1f(const char* name, float value) = 0;
  virtual void setShaderConstant2f(const char* name, const Vector2& value) = 0;
  virtual void setShaderConstant3f(const char* name, const Vector3& value) = 0;
  virtual void setShaderConstant4f(const char* name, const Vector4& value) = 0;
  virtual void setShaderConstant4x4f(const char* name, const Matrix4& value) = 0;
  // src -1 turns blending off.
  virtual void setBlending(int src, int dst, int mode) = 0;
  // -1 turns the depth test off.
  virtual void setDepthFunc(int func) = 0;
  virtual void setMask(int mask) = 0;

  // ---- Resources ---------------------------------------------------------
  // Takes the image: the record owns it on success, it is deleted on failure.
  // An image that prepareTextureImage has made ready is added as TEX_PLAIN.
  TextureHandle addTexture(ImageBuffer* image, unsigned flags);
  // Reads a .dds, .png or .tga file and adds it.
  TextureHandle loadTexture(const char* path, unsigned flags);
  // On success the record owns the faces; on failure they stay the
  // caller's. Every face must match face 0 in size, format and levels.
  TextureHandle addCubemap(ImageBuffer* faces[6]);
  // Ownership as addTexture.
  TextureHandle addVolumeTexture(VolumeBuffer* volume, unsigned flags);
  TextureHandle addCubeRenderTarget(int size, int format, bool mipmapped);
  // FORMAT_D16 or FORMAT_D24 make a depth target.
  TextureHandle addRenderTarget(int width, int height, int format, bool followsWindowSize);
  // A .shd file with "[Vertex shader]" and "[Fragment shader]" sections;
  // with a define, built with that macro defined (one file, two programs).
  ShaderHandle loadShader(const char* path, const char* define = nullptr);

  int insertTexture(const TextureRecord& record);
  int insertShader(const ShaderRecord& record);
  // Both unbind the object wherever the mirror names it first, so a later
  // object in the same slot is bound when asked for.
  void removeTexture(int index);
  void removeShader(int index);

  // ---- Draw state --------------------------------------------------------
  void apply();
  // The overlay's needs (OverlayRenderer): loadTexture with TEX_PLAIN, and
  // its text state through apply.
  TextureHandle loadFontTexture(const char* path) override;
  void applyTextState(TextureHandle font) override;
  void resetPendingState();
  // The mirror of a device in its default state (construction, reset).
  // Where the mirror cannot name the device's default (a depth test on, a
  // disabled stage) it holds STATE_UNKNOWN.
  void resetCurrentState();
  // Removes every texture and shader; the tables keep their storage.
  void releaseAll();

  // The record behind a handle; null for -1, a free slot or (a caller's
  // mistake) a handle outside the table.
  TextureRecord* findTexture(TextureHandle handle);
  ShaderRecord* findShader(ShaderHandle handle);
  unsigned getTextureCount() const { return textures.getCount(); }
  unsigned getShaderCount() const { return shaders.getCount(); }
  unsigned getTextureCapacity() const { return textures.getCapacity(); }

  // ---- Fields, in this order ---------------------------------------------
 protected:
  GrowableArray<TextureRecord> textures;

 public:
  int32_t textureUnitCount = 0;  // units the draw state covers, at most 16
  int32_t currentUnit = 0;
  TextureHandle pendingTexture[kMaxTextureUnits] = {};
  TextureHandle currentTexture[kMaxTextureUnits] = {};
  // Combine modes per unit (CombineMode); COMBINE_KEEP leaves the unit's
  // stage alone.
  int32_t pendingColorCombine[kMaxTextureUnits] = {};
  int32_t currentColorCombine[kMaxTextureUnits] = {};
  int32_t pendingAlphaCombine[kMaxTextureUnits] = {};
  int32_t currentAlphaCombine[kMaxTextureUnits] = {};

 protected:
  GrowableArray<ShaderRecord> shaders;

 public:
  ShaderHandle currentShader = SHADER_NONE;
  ShaderHandle pendingShader = SHADER_NONE;
  TextureHandle currentColorTarget = TEXTURE_NONE;
  TextureHandle currentDepthTarget = TEXTURE_NONE;
  int32_t currentFace = 0;
  int32_t currentBlendSrc = -1;  // -1: blending off
  int32_t pendingBlendSrc = -1;
  int32_t currentBlendDst = -1;
  int32_t pendingBlendDst = -1;
  int32_t currentBlendMode = 0;
  int32_t pendingBlendMode = 0;
  int32_t currentDepthFunc = -1;  // -1: no depth test; STATE_UNKNOWN
  int32_t pendingDepthFunc = -1;
  int32_t currentMask = MASK_ALL;
  int32_t pendingMask = MASK_ALL;
  // Channel order wanted in the images the backend receives: true R, G, B;
  // false B, G, R.
  bool rgbOrder = true;
};
