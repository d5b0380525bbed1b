// RenderBackend::loadShader: a .shd file read whole, split into its two
// programs and handed to the backend's createShader.
#include <cstdio>
#include <cstdlib>

#include "render/render_backend.h"
#include "render/render_messages.h"
#include "render/shader_file.h"

namespace {

// The whole file with a terminating zero after its last byte, or null.
char* readTextFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;
  char* text = nullptr;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
    text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (text != nullptr) {
      size_t read = std::fread(text, 1, static_cast<size_t>(size), file);
      text[read] = '\0';
    }
  }
  std::fclose(file);
  return text;
}

}  // namespace

ShaderHandle RenderBackend::loadShader(const char* path, const char* define) {
  char* text = readTextFile(path);
  if (text == nullptr) {
    logCouldNotLoad(path);
    return SHADER_NONE;
  }
  ShaderSections sections = splitShaderSections(text);
  ShaderRecord record;
  bool created = createShader(record, sections.vertexText, sections.pixelText, define);
  std::free(text);
  if (!created) {
    // The compiler's message names no file; say which of the shaders it was.
    logCouldNotLoad(path);
    return SHADER_NONE;
  }
  return insertShader(record);
}
