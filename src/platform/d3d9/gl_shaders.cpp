// Vertex and pixel shaders: separable OpenGL programs built from the blobs
// that the shader compilers produce.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3d9/diagnostics.h"
#include "platform/d3d9/gl_resources.h"
#include "platform/d3d9/shader_blob.h"

namespace d3d9gl {

// Turns shader blobs into separable OpenGL programs and hands the blob back on request. A create
// function attaches a new shader to its device, then build decodes the blob, checks that its stage
// matches, and compiles and links the GLSL in one call. The program and the blob copy are stored
// only after linking succeeds, so a failed build leaves both members as they were. getFunction
// serves that copy.
bool ShaderProgram::build(const DWORD* blob, DWORD stage) {
  DWORD blobStage = 0;
  std::string glsl;
  if (!shader_blob::decode(blob, SIZE_MAX, blobStage, glsl) || blobStage != stage) return false;
  const char* source = glsl.c_str();
  GLuint program = glCreateShaderProgramv(
      stage == shader_blob::kStageVertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, 1, &source);
  GLint linked = GL_FALSE;
  if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    if (program != 0) {
      GLint length = 0;
      glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
      // Sized to at least one character so that the buffer passed below is never empty, even when
      // OpenGL reports no log.
      std::string log(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
      glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
      std::fprintf(stderr, "%s shader does not build: %s\n",
                   stage == shader_blob::kStageVertex ? "Vertex" : "Pixel", log.c_str());
      glDeleteProgram(program);
    }
    return false;
  }
  program_ = program;
  // Four words besides the text, which is rounded up to whole words: 10 characters give 4 + 3 = 7
  // words.
  std::size_t words = 4 + (glsl.size() + 3) / 4;
  blob_.assign(blob, blob + words);
  return true;
}

void ShaderProgram::releaseGl() {
  if (program_ != 0) glDeleteProgram(program_);
  program_ = 0;
}

HRESULT ShaderProgram::getFunction(void* data, UINT* size) const {
  if (size == nullptr) return invalidCall(Invalid::NullPointer);
  UINT bytes = static_cast<UINT>(blob_.size() * sizeof(DWORD));
  // A null data pointer asks for the size alone, so a caller can allocate before a second call.
  if (data != nullptr) {
    if (*size < bytes) return D3DERR_MOREDATA;
    std::memcpy(data, blob_.data(), bytes);
  }
  *size = bytes;
  return D3D_OK;
}

GlVertexShader* GlVertexShader::create(GlDevice* device, const DWORD* blob) {
  auto* shader = new GlVertexShader;
  shader->attachTo(device, D3DPOOL_MANAGED);
  if (!shader->build(blob, shader_blob::kStageVertex)) {
    shader->Release();
    return nullptr;
  }
  return shader;
}

GlPixelShader* GlPixelShader::create(GlDevice* device, const DWORD* blob) {
  auto* shader = new GlPixelShader;
  shader->attachTo(device, D3DPOOL_MANAGED);
  if (!shader->build(blob, shader_blob::kStagePixel)) {
    shader->Release();
    return nullptr;
  }
  return shader;
}

}  // namespace d3d9gl
