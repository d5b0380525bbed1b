#include "platform/d3d9/present_program.h"

#include <algorithm>
#include <cstdio>

namespace d3d9gl {
namespace {

// One triangle that covers the whole window: (-1, -1), (3, -1), (-1, 3).
const char kVertexSource[] = R"(#version 450 core
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char kPixelSource[] = R"(#version 450 core
layout(binding = 0) uniform sampler2D picture;
layout(location = 0) out vec4 color;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  color = texelFetch(picture, ivec2(at.x, textureSize(picture, 0).y - 1 - at.y), 0);
}
)";

GLuint compiled(GLenum stage, const char* source) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

bool PresentProgram::create() {
  destroy();
  GLuint vertex = compiled(GL_VERTEX_SHADER, kVertexSource);
  GLuint pixel = compiled(GL_FRAGMENT_SHADER, kPixelSource);
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, pixel);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(pixel);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "The present program does not build (frames are blitted instead): %s\n", log);
    glDeleteProgram(program);
    return false;
  }
  program_ = program;
  glCreateVertexArrays(1, &vertexArray_);
  return true;
}

void PresentProgram::destroy() {
  if (program_ != 0) glDeleteProgram(program_);
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  program_ = vertexArray_ = 0;
}

void PresentProgram::draw(GLuint texture, int width, int height) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  if (!prepared_) prepare(texture, width, height);
  glBindTextures(0, 1, nullptr);
  glBindTextureUnit(0, texture);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glUseProgram(0);
  glBindTextures(0, 1, nullptr);
}

// The first draw builds the driver's code for this state, which a software
// driver does only once the picture's own drawing is finished, the start
// waiting for both in turn. Drawn first from a texture alike in everything
// but its texels, with nothing of the window let through, the code is built
// while the picture is still being drawn.
void PresentProgram::prepare(GLuint texture, int width, int height) {
  prepared_ = true;
  GLint format = 0, levels = 0, swizzle[4] = {};
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTextureParameteriv(texture, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
  glGetTextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  GLuint alike = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &alike);
  glTextureStorage2D(alike, std::max(levels, 1), static_cast<GLenum>(format), width, height);
  glTextureParameteriv(alike, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  glTextureParameteri(alike, GL_TEXTURE_MAX_LEVEL, std::max(levels, 1) - 1);
  glBindTextures(0, 1, &alike);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 0, 0);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDisable(GL_SCISSOR_TEST);
  glBindTextures(0, 1, nullptr);
  glDeleteTextures(1, &alike);
}

}  // namespace d3d9gl
