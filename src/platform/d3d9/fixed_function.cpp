/*
 * Writes the GLSL text of the fixed-function programs; it makes no OpenGL calls itself. The vertex
 * source depends only on the position kind, while the pixel source unrolls the stages of a
 * FixedPixelKey into blocks that pass the variables current and temp along, with argument and
 * operation supplying the expressions. Both sources declare the same uniform block and the same
 * varyings, so either vertex program fits each pixel program. FixedPixelKey::text names the pixel
 * program in the cache, so a new key field that changes the source must be added there too.
 */
#include "platform/d3d9/fixed_function.h"

#include <cstdio>

#include "platform/d3d9/shader_blob.h"

namespace d3d9gl {
namespace {

using shader_blob::kVaryingColor0;
using shader_blob::kVaryingTexCoord0;
using shader_blob::varyingName;

// The layout of FixedFunctionBlock.
std::string fixedBlock() {
  // Order and types must match the C++ struct byte for byte. Under std140 the matrix takes 64
  // bytes, the three vectors start at 64, 80 and 96, and the stage constants at 112, which with 8
  // stages makes 240 bytes, with no padding.
  return "layout(std140, binding = " + std::to_string(kFixedFunctionBinding) +
         ") uniform hd_FixedFunction {\n"
         "  mat4 hd_WorldViewProjection;\n"
         "  vec4 hd_Viewport;\n"
         "  vec4 hd_TextureFactor;\n"
         "  vec4 hd_AlphaReference;\n"
         "  vec4 hd_StageConstant[" +
         std::to_string(kFixedStages) +
         "];\n"
         "};\n";
}

// The line break after each contract declaration.
std::string line(const std::string& declaration) { return declaration + "\n"; }

// Turns one stage argument into a GLSL expression: the selector bits pick the source, then the
// flag bits wrap it. The result is a plain name, an indexed name, a constructor call or a
// parenthesised term, so operation can join it with operators without adding parentheses.
std::string argument(const StageKey& stage, int stageIndex, std::uint8_t arg) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      value = "diffuse";
      break;
    case D3DTA_CURRENT:
      value = stageIndex == 0 ? "diffuse" : "current";
      break;
    case D3DTA_TEXTURE:
      value = "texel" + std::to_string(stageIndex);
      break;
    case D3DTA_TFACTOR:
      value = "hd_TextureFactor";
      break;
    case D3DTA_SPECULAR:
      value = "specular";
      break;
    case D3DTA_TEMP:
      value = "temp";
      break;
    case D3DTA_CONSTANT:
      value = "hd_StageConstant[" + std::to_string(stageIndex) + "]";
      break;
    default:
      value = "vec4(1.0)";
      break;
  }
  (void)stage;
  // Replication has to be applied before the complement. Stage 1's texture with both flags becomes
  // (vec4(1.0) - (texel1).aaaa), one minus the texture's alpha in all channels.
  if (arg & D3DTA_ALPHAREPLICATE) value = "(" + value + ").aaaa";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value;
}

// The operation on four-component arguments; the caller keeps .rgb or .a.
std::string operation(std::uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      int stageIndex) {
  std::string texel = "texel" + std::to_string(stageIndex);
  switch (op) {
    case D3DTOP_SELECTARG1:
      return a1;
    case D3DTOP_SELECTARG2:
      return a2;
    case D3DTOP_MODULATE:
      return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
      return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
      return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
      return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
      // The bias makes 0.5 the neutral value: 0.75 plus 0.5 gives 0.75 again.
      return a1 + " + " + a2 + " - vec4(0.5)";
    case D3DTOP_ADDSIGNED2X:
      return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case D3DTOP_SUBTRACT:
      return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
      return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA:
      // GLSL's mix returns its first operand at weight 0, so argument 2 comes first and argument 1
      // shows fully at alpha 1. The other blends and the lerp use the same order.
      return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
      return "mix(" + a2 + ", " + a1 + ", " + texel + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
      return "mix(" + a2 + ", " + a1 + ", hd_TextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
      // Argument 1 is added unscaled, as its colour is taken to be multiplied by the texture's
      // alpha already.
      return a1 + " + " + a2 + " * (1.0 - " + texel + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
      return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return a1 + " + (" + a1 + ").a * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return a1 + " * " + a2 + " + (" + a1 + ").aaaa";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return "(1.0 - (" + a1 + ").a) * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(vec4(1.0) - " + a1 + ") * " + a2 + " + (" + a1 + ").aaaa";
    case D3DTOP_DOTPRODUCT3:
      // Maps 0..1 colours to signed vectors: two arguments of (1.0, 0.5, 0.5) give 4 * 0.25 = 1,
      // and a mid-grey one gives 0.
      return "vec4(clamp(4.0 * dot((" + a1 + ").rgb - vec3(0.5), (" + a2 + ").rgb - vec3(0.5)), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD:
      return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
      return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
      return a1;  // premodulation and bump mapping are not emulated
  }
}

const char* comparison(std::uint8_t func) {
  // The text refers to a and r, which fixedPixelSource declares just before the test it puts this
  // into.
  switch (func) {
    case D3DCMP_NEVER:
      return "false";
    case D3DCMP_LESS:
      return "a < r";
    case D3DCMP_EQUAL:
      return "a == r";
    case D3DCMP_LESSEQUAL:
      return "a <= r";
    case D3DCMP_GREATER:
      return "a > r";
    case D3DCMP_NOTEQUAL:
      return "a != r";
    case D3DCMP_GREATEREQUAL:
      return "a >= r";
    default:
      return "true";
  }
}

}  // namespace

std::string FixedPixelKey::text() const {
  std::string out;
  char buffer[64];
  // Only stages before stageCount are written, since the generator ignores the rest; keys
  // differing only there share a program.
  for (int i = 0; i < stageCount; ++i) {
    const StageKey& s = stages[i];
    // Eleven byte values of at most three digits with their separators need 44 characters, so the
    // buffer cannot cut a key short.
    std::snprintf(buffer, sizeof buffer, "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u;", s.colorOp, s.colorArg[0],
                  s.colorArg[1], s.colorArg[2], s.alphaOp, s.alphaArg[0], s.alphaArg[1], s.alphaArg[2],
                  s.resultArg, s.texture, s.texCoordIndex);
    out += buffer;
  }
  std::snprintf(buffer, sizeof buffer, "a%u s%u", alphaFunc, specular);
  out += buffer;
  return out;
}

std::string fixedVertexSource(bool pretransformed) {
  std::string s = "#version 450\n";
  s += fixedBlock();
  s += line(shader_blob::deviceStateBlock());
  s += line(shader_blob::attributeDeclaration(shader_blob::kAttribPosition, "inPosition"));
  s += line(shader_blob::attributeDeclaration(shader_blob::kAttribColor0, "inColor0"));
  s += line(shader_blob::attributeDeclaration(shader_blob::kAttribColor1, "inColor1"));
  for (int i = 0; i < 8; ++i)
    s += line(
        shader_blob::attributeDeclaration(shader_blob::kAttribTexCoord0 + i, "inTexCoord" + std::to_string(i)));
  s += line(shader_blob::kPerVertexBlock);
  for (int i = 0; i < 2; ++i) s += line(shader_blob::varyingDeclaration("out", kVaryingColor0 + i));
  for (int i = 0; i < 8; ++i) s += line(shader_blob::varyingDeclaration("out", kVaryingTexCoord0 + i));
  s += "void main() {\n";
  if (pretransformed) {
    // Screen-space vertices: x, y in pixels of the render target, z in
    // 0..1, and the reciprocal of w.
    s += "  float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n";
    // Pixels become -1..1 with y turned over, as Direct3D counts rows downwards. In a 640 by 480
    // viewport at the origin, (160, 120) becomes (-0.5, 0.5).
    s += "  vec2 ndc = vec2((inPosition.x - hd_Viewport.x) / hd_Viewport.z * 2.0 - 1.0,\n";
    s += "                  1.0 - (inPosition.y - hd_Viewport.y) / hd_Viewport.w * 2.0);\n";
    // Multiplying by w cancels the later perspective divide, so the position stays put while
    // varyings are still interpolated with perspective.
    s += "  gl_Position = vec4(ndc, inPosition.z, 1.0) * w;\n";
  } else {
    // Reading the row-vector matrix as column-major transposes it, so matrix times vector here
    // equals Direct3D's vector times matrix.
    s += "  gl_Position = hd_WorldViewProjection * vec4(inPosition.xyz, 1.0);\n";
  }
  for (int i = 0; i < 2; ++i)
    s += "  " + varyingName(kVaryingColor0 + i) + " = inColor" + std::to_string(i) + ";\n";
  for (int i = 0; i < 8; ++i)
    s += "  " + varyingName(kVaryingTexCoord0 + i) + " = inTexCoord" + std::to_string(i) + ";\n";
  s += std::string("  ") + shader_blob::kPixelCentreLine + "\n";
  s += "}\n";
  return s;
}

std::string fixedPixelSource(const FixedPixelKey& key) {
  std::string s = "#version 450\n";
  s += fixedBlock();
  for (int i = 0; i < 2; ++i) s += line(shader_blob::varyingDeclaration("in", kVaryingColor0 + i));
  for (int i = 0; i < 8; ++i) s += line(shader_blob::varyingDeclaration("in", kVaryingTexCoord0 + i));
  for (int i = 0; i < key.stageCount; ++i) {
    const char* sampler = key.stages[i].texture == kTexture2D     ? "sampler2D"
                          : key.stages[i].texture == kTextureCube ? "samplerCube"
                          : key.stages[i].texture == kTexture3D   ? "sampler3D"
                                                                  : nullptr;
    // A stage without a texture declares no sampler; its texel is constant white below.
    if (sampler != nullptr)
      s += line(shader_blob::samplerDeclaration(i, sampler, "hd_Texture" + std::to_string(i)));
  }
  s += line(shader_blob::colorOutputDeclaration(0, "outColor"));
  s += "void main() {\n";
  s += "  vec4 diffuse = " + varyingName(kVaryingColor0) + ";\n";
  s += "  vec4 specular = " + varyingName(kVaryingColor0 + 1) + ";\n";
  // With no active stage, current goes out as the plain diffuse colour.
  s += "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n";
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& stage = key.stages[i];
    std::string n = std::to_string(i);
    // The mask keeps the index within the eight declared varyings: 9 reads set 1.
    std::string coord = varyingName(kVaryingTexCoord0 + (stage.texCoordIndex & 7));
    switch (stage.texture) {
      case kTexture2D:
        s += "  vec4 texel" + n + " = texture(hd_Texture" + n + ", " + coord + ".xy);\n";
        break;
      case kTextureCube:
      case kTexture3D:
        s += "  vec4 texel" + n + " = texture(hd_Texture" + n + ", " + coord + ".xyz);\n";
        break;
      default:
        s += "  vec4 texel" + n + " = vec4(1.0);\n";
        break;
    }
    std::string c = operation(stage.colorOp, argument(stage, i, stage.colorArg[0]),
                              argument(stage, i, stage.colorArg[1]), argument(stage, i, stage.colorArg[2]), i);
    std::string result = (stage.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current";
    // The braces let each stage declare previous, color and alpha anew; texel variables stand
    // outside them and so carry the stage number.
    s += "  {\n    vec4 previous = " + std::string(i == 0 ? "diffuse" : "current") + ";\n";
    // Clamping after each stage matters to the next one: a doubled 0.8 * 0.8 is handed on as 1.0,
    // not 1.28.
    s += "    vec4 color = clamp(" + c + ", 0.0, 1.0);\n";
    if (stage.colorOp == D3DTOP_DOTPRODUCT3) {
      // The dot product goes to all four channels, alpha included.
      s += "    " + result + " = color;\n  }\n";
      continue;
    }
    // A disabled alpha operation keeps the alpha of current, even when the stage writes to temp.
    if (stage.alphaOp == D3DTOP_DISABLE) {
      s += "    float alpha = previous.a;\n";
    } else {
      std::string a = operation(stage.alphaOp, argument(stage, i, stage.alphaArg[0]),
                                argument(stage, i, stage.alphaArg[1]), argument(stage, i, stage.alphaArg[2]), i);
      // The parentheses are needed because .a would otherwise bind to the last operand only.
      s += "    float alpha = clamp((" + a + ").a, 0.0, 1.0);\n";
    }
    // Colour and alpha are both computed before the register is written, so alpha arguments that
    // name it still see its old value.
    s += "    " + result + " = vec4(color.rgb, alpha);\n  }\n";
  }
  // Comes after the last stage and leaves alpha alone, so it cannot change the alpha test.
  if (key.specular) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  if (key.alphaFunc != 0) {
    // Alpha is rounded to a whole number from 0 to 255, 0.5 becoming 128, so equality tests are
    // exact. The reference must be on that same scale.
    s += "  {\n    float a = floor(current.a * 255.0 + 0.5);\n    float r = hd_AlphaReference.x;\n";
    s += std::string("    if (!(") + comparison(key.alphaFunc) + ")) discard;\n  }\n";
  }
  s += "  outColor = current;\n";
  s += "}\n";
  return s;
}

}  // namespace d3d9gl
