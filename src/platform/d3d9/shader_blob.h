// The contract between the shader compilers (D3DX9 stand-in) and the device
// (Direct3D 9 stand-in).
//
// D3DXCompileShader and D3DXAssembleShader return, as their "code", a blob in
// this layout, which CreateVertexShader and CreatePixelShader turn into
// separable OpenGL programs:
//
//   DWORD 0   kShaderBlobMagic
//   DWORD 1   kShaderBlobVersion
//   DWORD 2   stage: 0 vertex, 1 pixel
//   DWORD 3   byte count n of the GLSL 4.50 source that follows
//   then      n bytes of GLSL (no NUL), padded with zeros to a DWORD boundary
//
// Interface conventions that the generated GLSL and the device share:
//  - Float constant registers are device state, one file per stage, bound
//    as std140 uniform blocks of vec4 (kVertexConstantBinding with
//    kVertexConstantRegisters entries, kPixelConstantBinding with
//    kPixelConstantRegisters). Register r starts at byte 16 * r.
//  - The device's own per-draw values are a uniform block at
//    kDeviceStateBinding:
//        layout(std140, binding = 2) uniform hd_DeviceState {
//            vec4 hd_PixelOffset;   // xy: the pixel-centre shift, z: the depth bias
//        };
//    Every vertex program ends with kPixelCentreLine, which gives Direct3D
//    9's pixel-centre convention on the current viewport and moves depth
//    by D3DRS_DEPTHBIAS.
//  - Sampler register sN is texture unit N (binding N).
//  - Vertex inputs sit at fixed attribute locations by usage (VertexAttribLocation).
//  - Values passed from the vertex to the pixel stage sit at fixed locations
//    (VaryingLocation): TEXCOORDn at n, COLORn at 8 + n; POSITION is gl_Position.
//  - Pixel output COLORn is location n; DEPTH is gl_FragDepth.
//
// The GLSL of these conventions is written here once, and every generator
// (the assembler, the HLSL compiler's back end, the device's fixed-function
// programs) takes it from here.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

namespace shader_blob {

constexpr DWORD kShaderBlobMagic = 0x48534448;  // "HDSH"
constexpr DWORD kShaderBlobVersion = 1;
constexpr DWORD kStageVertex = 0;
constexpr DWORD kStagePixel = 1;

constexpr int kVertexConstantBinding = 0;
constexpr int kPixelConstantBinding = 1;
constexpr int kDeviceStateBinding = 2;
constexpr int kVertexConstantRegisters = 256;
constexpr int kPixelConstantRegisters = 224;

// The last statement of every vertex program.
constexpr const char* kPixelCentreLine = "gl_Position.xyz += hd_PixelOffset.xyz * gl_Position.w;";

enum VertexAttribLocation {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribColor0 = 2,
  kAttribColor1 = 3,
  kAttribTangent = 4,
  kAttribBinormal = 5,
  kAttribBlendWeight = 6,
  kAttribPointSize = 7,
  kAttribTexCoord0 = 8,  // TEXCOORD0..7 at 8..15
};

enum VaryingLocation {
  kVaryingTexCoord0 = 0,  // TEXCOORD0..7 at 0..7
  kVaryingColor0 = 8,     // COLOR0..1 at 8..9
};

// -- The conventions as GLSL (declarations without their line break) --------

// The device's per-draw block, declared by every vertex program.
inline std::string deviceStateBlock() {
  return "layout(std140, binding = " + std::to_string(kDeviceStateBinding) +
         ") uniform hd_DeviceState\n{\n    vec4 hd_PixelOffset;\n};";
}

// The vertex stage's built-in outputs.
constexpr const char* kPerVertexBlock =
    "out gl_PerVertex\n{\n    vec4 gl_Position;\n    float gl_PointSize;\n};";

// The vec4 passed between the stages at a varying location, and its
// declaration on either side ("in" or "out").
inline std::string varyingName(int location) { return "hd_varying" + std::to_string(location); }
inline std::string varyingDeclaration(const char* direction, int location) {
  return "layout(location = " + std::to_string(location) + ") " + direction + " vec4 " + varyingName(location) +
         ";";
}

// A vec4 vertex input at an attribute location.
inline std::string attributeDeclaration(int location, const std::string& name) {
  return "layout(location = " + std::to_string(location) + ") in vec4 " + name + ";";
}

// A sampler on texture unit N ("sampler2D", "samplerCube", "sampler3D").
inline std::string samplerDeclaration(int unit, const char* type, const std::string& name) {
  return "layout(binding = " + std::to_string(unit) + ") uniform " + type + " " + name + ";";
}

// A pixel colour output COLORn.
inline std::string colorOutputDeclaration(int n, const std::string& name) {
  return "layout(location = " + std::to_string(n) + ") out vec4 " + name + ";";
}

// Packs a GLSL program for the given stage into blob DWORDs.
inline std::vector<DWORD> encode(DWORD stage, const std::string& glsl) {
  std::vector<DWORD> out(4 + (glsl.size() + 3) / 4, 0);
  out[0] = kShaderBlobMagic;
  out[1] = kShaderBlobVersion;
  out[2] = stage;
  out[3] = static_cast<DWORD>(glsl.size());
  if (!glsl.empty()) std::memcpy(out.data() + 4, glsl.data(), glsl.size());
  return out;
}

// Reads a blob back; false for anything that is not a well-formed blob of
// at most byteLimit bytes (pass SIZE_MAX when the length is not known).
inline bool decode(const DWORD* code, std::size_t byteLimit, DWORD& stage, std::string& glsl) {
  if (code == nullptr || byteLimit < 16) return false;
  if (code[0] != kShaderBlobMagic || code[1] != kShaderBlobVersion) return false;
  if (code[2] != kStageVertex && code[2] != kStagePixel) return false;
  std::size_t n = code[3];
  if (n > byteLimit - 16) return false;
  stage = code[2];
  glsl.assign(reinterpret_cast<const char*>(code + 4), n);
  return true;
}

}  // namespace shader_blob
