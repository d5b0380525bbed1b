#include "render/shader_file.h"

#include <cstring>

namespace {

constexpr char kVertexMarker[] = "[Vertex shader]";
constexpr char kPixelMarker[] = "[Fragment shader]";

}  // namespace

ShaderSections splitShaderSections(char* text) {
  // Both searches come before either marker is cut, so a section that
  // precedes the other marker cannot hide it.
  char* vertexMarker = std::strstr(text, kVertexMarker);
  char* pixelMarker = std::strstr(text, kPixelMarker);
  ShaderSections sections;
  if (vertexMarker != nullptr) {
    *vertexMarker = '\0';
    sections.vertexText = vertexMarker + sizeof(kVertexMarker) - 1;
  }
  if (pixelMarker != nullptr) {
    *pixelMarker = '\0';
    sections.pixelText = pixelMarker + sizeof(kPixelMarker) - 1;
  }
  return sections;
}

bool isAssemblyProgram(const char* text, bool pixelProgram) {
  if (pixelProgram) return std::strstr(text, "ps.1.") != nullptr || std::strstr(text, "ps.2.") != nullptr;
  return std::strstr(text, "vs.1.") != nullptr || std::strstr(text, "vs.2.") != nullptr;
}
