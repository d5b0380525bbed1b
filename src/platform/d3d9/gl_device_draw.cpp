// Drawing: bringing OpenGL in line with the device state, the programs of
// the two stages, vertex input, and the draw calls.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/dword_float.h"
#include "platform/d3d9/gl_device.h"
#include "platform/d3d9/shader_blob.h"

namespace d3d9gl {
namespace {

// Serves the depth test and both stencil faces. D3DCMP_ALWAYS has no case of its own: it and
// unknown values reach the default, so a value outside the enumeration lets fragments pass.
GLenum comparison(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// The two constant factors read the colour that applyRenderStates sets with glBlendColor. Values
// without a case, including the legacy "both" factors when they arrive as a destination, become
// GL_ONE.
GLenum blendFactor(DWORD factor) {
  switch (factor) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
      return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      return GL_ONE;
  }
}

// The two factors, with the legacy "both" factors that set source and
// destination at once.
void blendFactors(DWORD src, DWORD dst, GLenum& glSrc, GLenum& glDst) {
  // Only the source is examined for these factors and dst is then ignored: D3DBLEND_BOTHSRCALPHA
  // with a destination of D3DBLEND_ZERO still blends with one minus source alpha.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    glSrc = GL_SRC_ALPHA;
    glDst = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    glSrc = GL_ONE_MINUS_SRC_ALPHA;
    glDst = GL_SRC_ALPHA;
  } else {
    glSrc = blendFactor(src);
    glDst = blendFactor(dst);
  }
}

GLenum blendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// The names cross over between the two APIs: plain GL_INCR saturates, while plain
// D3DSTENCILOP_INCR wraps. In an 8-bit stencil buffer holding 255, INCRSAT leaves 255 and INCR
// gives 0.
GLenum stencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

GLint addressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      return GL_MIRROR_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// OpenGL folds both Direct3D filters into one value. A mip filter other than point or linear picks
// a mode without mipmaps, so only the base level is sampled. Anisotropic counts as linear: with a
// point mip filter it gives GL_LINEAR_MIPMAP_NEAREST.
GLint minFilter(DWORD min, DWORD mip) {
  bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == D3DTEXF_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

// A D3DCOLOR is packed as 0xAARRGGBB, while OpenGL wants red first and alpha last: 0x80FF0000
// becomes 1, 0, 0 and about 0.502.
void colorFloats(D3DCOLOR c, float* out) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// The product is built in a local matrix, so out may be the same object as a or b. With Direct3D's
// row vectors, a is the transform applied first.
void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  out = r;
}

// Turns a primitive count into a vertex count: 4 triangles need 12 vertices as a list but 6 as a
// strip or fan. Zero primitives still give 1 or 2 vertices for strips and fans, so callers must
// test for zero themselves. On false, mode and vertices are not set.
bool primitiveMode(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, UINT& vertices) {
  switch (type) {
    case D3DPT_POINTLIST:
      mode = GL_POINTS;
      vertices = primitives;
      return true;
    case D3DPT_LINELIST:
      mode = GL_LINES;
      vertices = primitives * 2;
      return true;
    case D3DPT_LINESTRIP:
      mode = GL_LINE_STRIP;
      vertices = primitives + 1;
      return true;
    case D3DPT_TRIANGLELIST:
      mode = GL_TRIANGLES;
      vertices = primitives * 3;
      return true;
    case D3DPT_TRIANGLESTRIP:
      mode = GL_TRIANGLE_STRIP;
      vertices = primitives + 2;
      return true;
    case D3DPT_TRIANGLEFAN:
      mode = GL_TRIANGLE_FAN;
      vertices = primitives + 2;
      return true;
    default:
      return false;
  }
}

// Bytes an attribute reads from its vertex.
UINT attributeBytes(const VertexAttribute& a) {
  // GL_BGRA is an enumerant passed in place of a component count, so it has to be turned into 4
  // before any arithmetic. Three floats then give 12 bytes, and BGRA unsigned bytes give 4.
  UINT components = a.size == GL_BGRA ? 4 : static_cast<UINT>(a.size);
  switch (a.type) {
    case GL_UNSIGNED_BYTE:
      return components;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
      return components * 2;
    default:
      return components * 4;
  }
}

}  // namespace

// Must succeed before anything is drawn. The attachments and the viewport block have separate
// stale flags, so a new viewport does not attach the surfaces again or repeat the completeness
// check.
bool GlDevice::prepareFramebuffer() {
  if (gl_.stale(GlStateCache::kFramebuffer)) {
    const GlSurface& color = *renderTarget_;
    // A layer of zero or more attaches just that layer of the level; a negative one attaches the
    // level as a whole.
    if (color.layer() >= 0)
      glNamedFramebufferTextureLayer(framebuffer_, GL_COLOR_ATTACHMENT0, color.texture(),
                                     static_cast<GLint>(color.level()), color.layer());
    else
      glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, color.texture(),
                                static_cast<GLint>(color.level()));
    // Name 0 detaches, so a device without a depth surface clears what an earlier one left
    // attached.
    GLuint depth = depthStencil_ ? depthStencil_->renderbuffer() : 0;
    if (depthStencil_ && depthStencil_->gl().stencil) {
      glNamedFramebufferRenderbuffer(framebuffer_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    } else {
      // A depth-only surface must also drop the stencil attachment, or the stencil part of a
      // previous combined surface would stay in the framebuffer.
      glNamedFramebufferRenderbuffer(framebuffer_, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
      glNamedFramebufferRenderbuffer(framebuffer_, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    gl_.markCurrent(GlStateCache::kFramebuffer);
    if (glCheckNamedFramebufferStatus(framebuffer_, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Takes back the mark set just above, so the next draw attaches and checks again instead of
      // taking an incomplete framebuffer for a good one.
      gl_.invalidate(GlStateCache::kFramebuffer);
      return false;
    }
  }
  // The viewport and the vertex stage's offsets share one flag because the offsets are derived
  // from the viewport. D3DRS_DEPTHBIAS feeds them too, so a change to it has to make this block
  // stale as well.
  if (gl_.stale(GlStateCache::kDeviceBlock)) {
    glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
               static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
    glDepthRangef(viewport_.MinZ, viewport_.MaxZ);
    applyDeviceStateBlock();
    gl_.markCurrent(GlStateCache::kDeviceBlock);
  }
  return true;
}

void GlDevice::applyDeviceStateBlock() {
  // Direct3D samples pixels at integer coordinates, OpenGL half a pixel
  // further on: move the geometry by half a pixel right and down (row 0 is
  // at the top, so down is towards -y). The rasterizer breaks ties on
  // horizontal edges the other way round from Direct3D (a pixel centre on
  // a bottom edge is inside), so the vertical move stops one subpixel step
  // (1/256) short: an edge through pixel centres then keeps Direct3D's top
  // row and drops its bottom row.
  float offset[4] = {0, 0, 0, 0};
  // Clip space is 2 units wide across the viewport, so half a pixel is 1 / Width: 0.00125 for a
  // width of 800. In the vertical term, 2 / 256 of that half pixel's unit is 1/256 of a pixel. An
  // empty viewport keeps offset 0 rather than dividing by zero.
  if (viewport_.Width > 0) offset[0] = 1.0f / static_cast<float>(viewport_.Width);
  if (viewport_.Height > 0) offset[1] = -(1.0f - 2.0f / 256.0f) / static_cast<float>(viewport_.Height);
  // The depth bias is a distance in the depth range, whatever the depth
  // buffer's format: the vertex stage adds it exactly, where a polygon
  // offset would go by the driver's idea of one depth step.
  float range = viewport_.MaxZ - viewport_.MinZ;
  // Dividing by the range cancels the scaling that the viewport's depth range applies later: a
  // bias of 0.001 with depths 0 to 0.5 is stored as 0.002. An empty or reversed range gets no
  // bias. The render state holds the bits of a float, not an integer.
  if (range > 0.0f) offset[2] = dwordToFloat(renderStates_[D3DRS_DEPTHBIAS]) / range;
  glNamedBufferSubData(deviceBlockBuffer_, 0, sizeof offset, offset);
}

// One flag covers this whole group, so a change to one of these states sends them all again. The
// flag is cleared only at the end, after each state has been set.
void GlDevice::applyRenderStates() {
  if (!gl_.stale(GlStateCache::kRenderStates)) return;
  const DWORD* rs = renderStates_;
  // Any value but D3DZB_FALSE turns the test on, so D3DZB_USEW behaves like an ordinary depth
  // buffer.
  if (rs[D3DRS_ZENABLE] != D3DZB_FALSE) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  glDepthFunc(comparison(rs[D3DRS_ZFUNC]));
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes the colour and
  // leaves the target's alpha alone.
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);

  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    GLenum src, dst, srcAlpha, dstAlpha;
    blendFactors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], src, dst);
    GLenum equation = blendEquation(rs[D3DRS_BLENDOP]), alphaEquation = equation;
    // Without separate alpha blending, the alpha channel takes the colour factors and equation.
    // OpenGL uses the alpha component of a colour factor there, so GL_SRC_COLOR acts as source
    // alpha.
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
      blendFactors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], srcAlpha, dstAlpha);
      alphaEquation = blendEquation(rs[D3DRS_BLENDOPALPHA]);
    } else {
      srcAlpha = src;
      dstAlpha = dst;
    }
    glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
    glBlendEquationSeparate(equation, alphaEquation);
    float factor[4];
    colorFloats(rs[D3DRS_BLENDFACTOR], factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  } else {
    glDisable(GL_BLEND);
  }

  // Front faces are clockwise on screen (glFrontFace(GL_CW) at creation).
  switch (rs[D3DRS_CULLMODE]) {
    // Direct3D names the winding to remove, OpenGL the face. As clockwise is front, D3DCULL_CW
    // removes front faces and D3DCULL_CCW back faces.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_FRONT);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
  }
  GLenum fill = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                          : GL_FILL;
  glPolygonMode(GL_FRONT_AND_BACK, fill);

  if (rs[D3DRS_STENCILENABLE]) {
    glEnable(GL_STENCIL_TEST);
    // Only the low 8 bits of the reference are used: 0x1FF compares as 0xFF.
    GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    glStencilFuncSeparate(GL_FRONT, comparison(rs[D3DRS_STENCILFUNC]), ref, rs[D3DRS_STENCILMASK]);
    glStencilOpSeparate(GL_FRONT, stencilOp(rs[D3DRS_STENCILFAIL]), stencilOp(rs[D3DRS_STENCILZFAIL]),
                        stencilOp(rs[D3DRS_STENCILPASS]));
    // Front faces are the clockwise ones, so they take the ordinary stencil states. Back faces
    // take the CCW states only in two-sided mode; otherwise they must repeat the front's, since
    // OpenGL keeps separate settings for each face. The reference and both masks are shared.
    bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    glStencilFuncSeparate(GL_BACK, comparison(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref,
                          rs[D3DRS_STENCILMASK]);
    glStencilOpSeparate(GL_BACK, stencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        stencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        stencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
  } else {
    glDisable(GL_STENCIL_TEST);
  }

  // The constant depth bias is the vertex stage's (applyDeviceStateBlock);
  // the slope-scaled one is a polygon offset by the depth slope alone.
  float slope = dwordToFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  // The second argument of glPolygonOffset stays 0 because the constant bias is already added in
  // the vertex stage; a value here would apply it twice.
  if (slope != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(slope, 0.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  gl_.markCurrent(GlStateCache::kRenderStates);
}

void GlDevice::applySamplers() {
  for (int i = 0; i < kMaxSamplers; ++i) {
    // Staleness is kept for each sampler, so changing one leaves the other sampler objects
    // untouched.
    if (!gl_.samplerStale(i)) continue;
    const DWORD* ss = samplerStates_[i];
    GLuint s = samplers_[i];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, addressMode(ss[D3DSAMP_ADDRESSU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, addressMode(ss[D3DSAMP_ADDRESSV]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, addressMode(ss[D3DSAMP_ADDRESSW]));
    // Magnification has no mip filter in OpenGL, so it is only linear or nearest, with anisotropic
    // again counted as linear.
    DWORD mag = ss[D3DSAMP_MAGFILTER];
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                        mag == D3DTEXF_LINEAR || mag == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, dwordToFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
    // The most detailed level the sampler may use.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
    float border[4];
    colorFloats(ss[D3DSAMP_BORDERCOLOR], border);
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    gl_.markSamplerCurrent(i);
  }
}

void GlDevice::applyTextures() {
  for (int i = 0; i < kMaxSamplers; ++i) {
    GLuint name = 0;
    // An id of 0 stands for an empty unit. The comparison below goes by the storage's id and not
    // its OpenGL name, because OpenGL may hand out a deleted name again, and an equal name would
    // then hide a new texture.
    unsigned long long id = 0;
    if (textures_[i]) {
      const TextureStorage& storage = textureBase(textures_[i].get())->storage();
      name = storage.name();
      id = storage.id();
    }
    if (id == gl_.boundTextures[i]) continue;
    // Unbind every target of the unit, so a program sampling it as another
    // kind sees no stale texture.
    glBindTextures(static_cast<GLuint>(i), 1, nullptr);
    if (name != 0) glBindTextureUnit(static_cast<GLuint>(i), name);
    gl_.boundTextures[i] = id;
  }
}

// Gathers only the state that shapes the generated pixel program. Values such as the texture
// factor, the stage constants and the alpha reference travel in the uniform block instead, so
// changing them does not call for another program.
FixedPixelKey GlDevice::fixedPixelKey() const {
  FixedPixelKey key;
  for (int i = 0; i < kFixedStages; ++i) {
    const DWORD* ts = stageStates_[i];
    // The first disabled stage ends the cascade. Later stages keep their default key values, so
    // leftover state in them cannot produce a different key for the same result. With stages 0 and
    // 1 active and 2 disabled, stageCount is 2.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    StageKey& stage = key.stages[i];
    stage.colorOp = static_cast<std::uint8_t>(ts[D3DTSS_COLOROP]);
    stage.colorArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG0]);
    stage.colorArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG1]);
    stage.colorArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG2]);
    stage.alphaOp = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAOP]);
    stage.alphaArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG0]);
    stage.alphaArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG1]);
    stage.alphaArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG2]);
    stage.resultArg = static_cast<std::uint8_t>(ts[D3DTSS_RESULTARG]);
    // The upper bits of this state carry coordinate generation flags; the mask keeps the set
    // number alone, so 0x10001 gives 1.
    stage.texCoordIndex = static_cast<std::uint8_t>(ts[D3DTSS_TEXCOORDINDEX] & 7);
    stage.texture = kNoTexture;
    if (textures_[i]) {
      // The kind of texture is part of the key because a shader has to declare a matching sampler
      // type. Anything that is neither cube nor volume counts as 2D.
      switch (textures_[i]->GetType()) {
        case D3DRTYPE_CUBETEXTURE:
          stage.texture = kTextureCube;
          break;
        case D3DRTYPE_VOLUMETEXTURE:
          stage.texture = kTexture3D;
          break;
        default:
          stage.texture = kTexture2D;
          break;
      }
    }
    key.stageCount = static_cast<std::uint8_t>(i + 1);
  }
  // The function enters the key only while the alpha test is on, so changing it with the test off
  // does not select another program.
  if (renderStates_[D3DRS_ALPHATESTENABLE])
    key.alphaFunc = static_cast<std::uint8_t>(renderStates_[D3DRS_ALPHAFUNC]);
  key.specular = renderStates_[D3DRS_SPECULARENABLE] ? 1 : 0;
  return key;
}

// Looks up a program by stage and key, and calls source only on a miss. The result is a separable
// program for one stage, which applyPrograms can combine with any program for the other stage.
GLuint GlDevice::fixedProgram(GLenum stage, const std::string& key, const std::function<std::string()>& source) {
  // The prefix keeps the two stages apart in the shared map, where equal keys would otherwise
  // collide.
  std::string fullKey = (stage == GL_VERTEX_SHADER ? "v:" : "p:") + key;
  auto found = fixedPrograms_.find(fullKey);
  if (found != fixedPrograms_.end()) return found->second;
  std::string generated = source();
  const char* text = generated.c_str();
  GLuint program = glCreateShaderProgramv(stage, 1, &text);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "Fixed-function program does not build: %s\n%s\n", log, text);
  }
  // A program that failed to link is stored too, so the build and its message are not repeated on
  // each draw.
  fixedPrograms_.emplace(fullKey, program);
  return program;
}

// Picks a program for each stage on its own: a bound shader, or a generated one. A shader in one
// stage can therefore be paired with fixed function in the other.
void GlDevice::applyPrograms(const GlVertexDeclaration& declaration) {
  // The fixed vertex stage varies only in whether positions are already transformed, so two keys
  // are enough.
  GLuint vertex = vertexShader_ ? vertexShader_->program()
                                : fixedProgram(GL_VERTEX_SHADER, declaration.pretransformed() ? "t" : "w",
                                               [&] { return fixedVertexSource(declaration.pretransformed()); });
  GLuint pixel = 0;
  if (pixelShader_) {
    pixel = pixelShader_->program();
  } else {
    // The chosen program is remembered while its flag is current, which saves building the key and
    // its text on each draw. It also survives a spell with a pixel shader bound.
    if (gl_.stale(GlStateCache::kFixedPixelProgram)) {
      FixedPixelKey key = fixedPixelKey();
      gl_.fixedPixelProgram = fixedProgram(GL_FRAGMENT_SHADER, key.text(),
                                           [&] { return fixedPixelSource(key); });
      gl_.markCurrent(GlStateCache::kFixedPixelProgram);
    }
    pixel = gl_.fixedPixelProgram;
  }
  // A program in use by the pipeline stays alive, so its name is not
  // reused while it is remembered here.
  if (vertex != gl_.vertexProgram) glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, vertex);
  if (pixel != gl_.pixelProgram) glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, pixel);
  gl_.vertexProgram = vertex;
  gl_.pixelProgram = pixel;

  // With both shaders bound nothing is uploaded and the flag stays stale, so the block is brought
  // up to date when a fixed stage is next used.
  if (gl_.stale(GlStateCache::kFixedBlock) && (!vertexShader_ || !pixelShader_)) {
    FixedFunctionBlock block{};
    D3DMATRIX wv, wvp;
    // Row-vector order: world first, then view, then projection. Swapping the operands would
    // change the transform.
    multiply(world_, view_, wv);
    multiply(wv, projection_, wvp);
    std::memcpy(block.worldViewProjection, &wvp, sizeof wvp);
    block.viewport[0] = static_cast<float>(viewport_.X);
    block.viewport[1] = static_cast<float>(viewport_.Y);
    // The size is kept at 1 or more, so dividing by it is defined even for an empty viewport.
    block.viewport[2] = static_cast<float>(std::max<DWORD>(viewport_.Width, 1));
    block.viewport[3] = static_cast<float>(std::max<DWORD>(viewport_.Height, 1));
    colorFloats(renderStates_[D3DRS_TEXTUREFACTOR], block.textureFactor);
    // The reference stays on the 0 to 255 scale, unlike the colours around it, which are brought
    // to 0 to 1.
    block.alphaReference[0] = static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xFF);
    for (int i = 0; i < kFixedStages; ++i) colorFloats(stageStates_[i][D3DTSS_CONSTANT], block.stageConstant[i]);
    glNamedBufferSubData(fixedBlockBuffer_, 0, sizeof block, &block);
    gl_.markCurrent(GlStateCache::kFixedBlock);
  }
}

void GlDevice::applyConstants() {
  for (ConstantFile* file : {&vertexFile_, &pixelFile_}) {
    // The dirty range is half open and counted in registers of four 4-byte values. Registers 4 to
    // 6 are first 4, end 7: 48 bytes are sent to byte offset 64, from element 16 of the values.
    // Equal bounds mean nothing has changed.
    if (file->dirtyFirst >= file->dirtyEnd) continue;
    glNamedBufferSubData(file->buffer, file->dirtyFirst * 16, (file->dirtyEnd - file->dirtyFirst) * 16,
                         file->values + file->dirtyFirst * 4);
    file->dirtyFirst = file->dirtyEnd = 0;
  }
}

void GlDevice::applyVertexInput(const GlVertexDeclaration& declaration) {
  // The attribute layout depends on the declaration alone, so it is sent again only when another
  // declaration is used. Each attribute's binding index is its stream number, which lets buffers
  // change below without touching the formats.
  if (gl_.declaration.get() != &declaration) {
    DWORD enabled = 0;
    for (const VertexAttribute& a : declaration.attributes()) {
      enabled |= 1u << a.location;
      glVertexArrayAttribFormat(vertexArray_, a.location, a.size, a.type, a.normalized, a.offset);
      glVertexArrayAttribBinding(vertexArray_, a.location, a.stream);
    }
    // Only locations whose state differs are switched. If 0 and 3 were enabled and the new
    // declaration uses 0 and 1, this enables 1, disables 3 and leaves 0 alone.
    for (GLuint location = 0; location < 16; ++location) {
      DWORD bit = 1u << location;
      if ((enabled & bit) && !(gl_.enabledAttributes & bit)) glEnableVertexArrayAttrib(vertexArray_, location);
      if (!(enabled & bit) && (gl_.enabledAttributes & bit)) glDisableVertexArrayAttrib(vertexArray_, location);
    }
    gl_.enabledAttributes = enabled;
    gl_.declaration = const_cast<GlVertexDeclaration*>(&declaration);
  }
  // The buffers' OpenGL names, offsets and strides are read only while this flag is stale, so
  // whatever changes one of them has to invalidate kStreams. The index buffer shares the flag, as
  // its binding is also part of the vertex array.
  if (gl_.stale(GlStateCache::kStreams)) {
    for (int s = 0; s < kMaxStreams; ++s) {
      const Stream& stream = streams_[s];
      GLuint name = stream.buffer ? stream.buffer->storage().name() : 0;
      glVertexArrayVertexBuffer(vertexArray_, static_cast<GLuint>(s), name, name ? stream.offset : 0,
                                static_cast<GLsizei>(stream.stride));
    }
    glVertexArrayElementBuffer(vertexArray_, indices_ ? indices_->storage().name() : 0);
    gl_.markCurrent(GlStateCache::kStreams);
  }
}

// Brings all OpenGL state up to date for one draw and hands the declaration back for the caller's
// range checks. The context must be current before the first OpenGL call, and an unusable
// framebuffer ends the work before the other state is sent.
HRESULT GlDevice::prepareDraw(const GlVertexDeclaration*& declaration) {
  declaration = declaration_.get();
  if (declaration == nullptr) return invalidCall(Invalid::NothingBound);
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  if (!prepareFramebuffer()) return invalidCall(Invalid::OpenGLFailed);
  applyRenderStates();
  applySamplers();
  applyTextures();
  applyVertexInput(*declaration);
  applyPrograms(*declaration);
  applyConstants();
  return D3D_OK;
}

// Checks that vertices first .. first + count - 1 of every stream the
// declaration reads lie inside their buffers.
static bool streamsHold(const GlVertexDeclaration& declaration, const Ref<GlVertexBuffer>* buffers,
                        const UINT* offsets, const UINT* strides, ULONGLONG first, ULONGLONG count) {
  // Needs a count of at least 1, because count - 1 is unsigned. Streams that the declaration does
  // not read may be empty or too short.
  for (const VertexAttribute& a : declaration.attributes()) {
    const Ref<GlVertexBuffer>& buffer = buffers[a.stream];
    if (!buffer || buffer->storage().name() == 0) return false;
    // The last vertex needs only the bytes its attributes read, not a full stride. Three vertices
    // of stride 32 with three floats at offset 12 end at 64 + 12 + 12 = 88, so 88 bytes are
    // enough. The sum is done in 64 bits to keep large strides and counts from wrapping at 32.
    ULONGLONG end = offsets[a.stream] + (first + count - 1) * strides[a.stream] + a.offset + attributeBytes(a);
    if (end > buffer->storage().length()) return false;
  }
  return true;
}

// Common path of the two buffered draws; start is the first vertex, or the first index when
// indexed. Ranges are checked against the buffers before OpenGL is asked to read them.
HRESULT GlDevice::draw(D3DPRIMITIVETYPE type, UINT primitives, bool indexed, INT baseVertex, UINT start) {
  GLenum mode;
  UINT count;
  if (!primitiveMode(type, primitives, mode, count)) return invalidCall(Invalid::UnknownValue);
  // Comes after the type check, so an unknown type is refused even with no primitives. It also
  // guarantees a count of at least 1 for the range checks below.
  if (primitives == 0) return D3D_OK;
  const GlVertexDeclaration* declaration = nullptr;
  HRESULT prepared = prepareDraw(declaration);
  if (FAILED(prepared)) return prepared;

  Ref<GlVertexBuffer> buffers[kMaxStreams];
  UINT offsets[kMaxStreams], strides[kMaxStreams];
  for (int s = 0; s < kMaxStreams; ++s) {
    buffers[s] = streams_[s].buffer;
    offsets[s] = streams_[s].offset;
    strides[s] = streams_[s].stride;
  }
  if (!indexed) {
    if (!streamsHold(*declaration, buffers, offsets, strides, start, count))
      return invalidCall(Invalid::PastTheEnd);
    glDrawArrays(mode, static_cast<GLint>(start), static_cast<GLsizei>(count));
    return D3D_OK;
  }
  if (!indices_ || indices_->storage().name() == 0) return invalidCall(Invalid::NothingBound);
  UINT indexSize = indices_->format() == D3DFMT_INDEX16 ? 2 : 4;
  // Widened before the addition so that a large start cannot wrap. Start 6 with 3 indices of 2
  // bytes needs 18 bytes.
  ULONGLONG indexEnd = (static_cast<ULONGLONG>(start) + count) * indexSize;
  if (indexEnd > indices_->storage().length()) return invalidCall(Invalid::PastTheEnd);
  // The vertices the indices reach must exist.
  const BYTE* data = indices_->storage().data() + static_cast<std::size_t>(start) * indexSize;
  // Starting from the opposite extremes lets the first index set both bounds; the count is at
  // least 1 here, so both are set after the loop.
  UINT lowest = 0xFFFFFFFFu, highest = 0;
  for (UINT i = 0; i < count; ++i) {
    UINT index;
    if (indexSize == 2) {
      WORD w;
      // Copying the bytes avoids reading through a pointer whose alignment or type may not fit.
      std::memcpy(&w, data + i * 2, 2);
      index = w;
    } else {
      std::memcpy(&index, data + i * 4, 4);
    }
    lowest = std::min(lowest, index);
    highest = std::max(highest, index);
  }
  // Signed 64-bit arithmetic lets a negative base show as negative instead of wrapping. Indices 10
  // to 14 with base -5 reach vertices 5 to 9, which is first 5 and count 5; a lowest index of 2
  // would give -3 and is refused.
  long long first = static_cast<long long>(lowest) + baseVertex;
  if (first < 0 || !streamsHold(*declaration, buffers, offsets, strides, static_cast<ULONGLONG>(first),
                                static_cast<ULONGLONG>(highest) - lowest + 1))
    return invalidCall(Invalid::PastTheEnd);
  // With an element buffer bound, the pointer argument is a byte offset into it. The base is added
  // after an index is fetched, so 16-bit indices can reach vertices beyond 65535.
  glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count),
                           indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * indexSize),
                           baseVertex);
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) {
  return draw(PrimitiveType, PrimitiveCount, false, 0, StartVertex);
}

// The two unnamed parameters are the caller's own statement of the vertex range. They are ignored,
// since draw finds the real range from the indices.
HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT, UINT,
                                       UINT startIndex, UINT primCount) {
  return draw(PrimitiveType, primCount, true, BaseVertexIndex, startIndex);
}

// Draws from the caller's memory, which is copied before the call returns. The arguments and the
// declaration are checked before any device state changes.
HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) {
  GLenum mode;
  UINT count;
  if (!primitiveMode(PrimitiveType, PrimitiveCount, mode, count)) return invalidCall(Invalid::UnknownValue);
  if (pVertexStreamZeroData == nullptr) return invalidCall(Invalid::NullPointer);
  if (VertexStreamZeroStride == 0 || VertexStreamZeroStride > kMaxStride)
    return invalidCall(Invalid::OutOfRange);
  const GlVertexDeclaration* declaration = declaration_.get();
  if (declaration == nullptr) return invalidCall(Invalid::NothingBound);
  // The caller supplies data for stream 0 alone, so an attribute from another stream has nothing
  // to read. Each attribute must also end within the stride, or the last vertex would be read past
  // the caller's data.
  for (const VertexAttribute& a : declaration->attributes())
    if (a.stream != 0 || a.offset + attributeBytes(a) > VertexStreamZeroStride)
      return invalidCall(Invalid::PastTheEnd);
  if (PrimitiveCount == 0) return D3D_OK;
  // Done before stream 0 is emptied, so a failure here leaves the caller's streams bound.
  if (!makeCurrent()) return invalidCall(Invalid::NoContext);
  // The vertices go through a stream buffer of the device's own, bound as
  // stream 0 for this draw; afterwards stream 0 is empty, as Direct3D leaves
  // it. Writes go after the data of earlier draws, unsynchronized, and the
  // buffer is replaced when full, so no draw waits for another.
  GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * VertexStreamZeroStride;
  // Must come before prepareDraw, which then binds the empty stream and marks kStreams current.
  // Emptying it later would leave the flag stale.
  if (streams_[0].buffer) {
    streams_[0] = Stream{};
    gl_.invalidate(GlStateCache::kStreams);
  }
  HRESULT prepared = prepareDraw(declaration);
  if (FAILED(prepared)) return prepared;
  // New storage is at least double the old size, at least 1 MiB, and large enough for this draw:
  // after 1 MiB, a 5 MiB draw gets 5 MiB. Earlier draws keep the old storage until they finish, so
  // writing can restart at offset 0. The offset advances in multiples of 64, so 100 bytes take up
  // 128.
  if (userBufferOffset_ + bytes > static_cast<GLintptr>(userBufferSize_)) {
    userBufferSize_ = std::max<UINT>(userBufferSize_ * 2, std::max<UINT>(1u << 20, static_cast<UINT>(bytes)));
    glNamedBufferData(userBuffer_, userBufferSize_, nullptr, GL_STREAM_DRAW);
    userBufferOffset_ = 0;
  }
  // Leaving out synchronization is valid only because the range lies beyond everything written
  // since the storage was created; reusing an earlier offset could overwrite vertices still being
  // drawn.
  void* target = glMapNamedBufferRange(userBuffer_, userBufferOffset_, bytes,
                                       GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                           GL_MAP_INVALIDATE_RANGE_BIT);
  if (target == nullptr) return invalidCall(Invalid::OpenGLFailed);
  std::memcpy(target, pVertexStreamZeroData, static_cast<std::size_t>(bytes));
  glUnmapNamedBuffer(userBuffer_);
  // Bound directly on the vertex array, without going through streams_. It has to follow
  // prepareDraw, whose stream update could otherwise replace this binding with the empty stream.
  glVertexArrayVertexBuffer(vertexArray_, 0, userBuffer_, userBufferOffset_,
                            static_cast<GLsizei>(VertexStreamZeroStride));
  // The first vertex is 0 because the binding's offset already points at this draw's data.
  glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  // Stream 0 stays bound to the device's buffer until SetStreamSource
  // binds another; Direct3D's stream 0 is empty meanwhile, so no draw reads
  // it.
  userBufferOffset_ += (bytes + 63) & ~GLintptr{63};
  return D3D_OK;
}

}  // namespace d3d9gl
