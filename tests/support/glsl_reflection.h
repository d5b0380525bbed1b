// Reads back the interface of generated GLSL by compiling it as GLSL 4.50
// with glslang: whether it compiles, and the bindings, offsets and
// locations that it declares.
#pragma once

#include <map>
#include <string>

namespace d3dx9_test {

struct GlslInterface {
  bool compiled = false;
  std::string log;
  std::map<std::string, int> blockBindings;    // uniform block name -> binding
  std::map<std::string, int> memberOffsets;    // "Block.member" -> byte offset
  std::map<std::string, int> samplerBindings;  // sampler name -> unit
  std::map<int, std::string> inputs;           // location -> input name
  std::map<int, std::string> outputs;          // location -> output name
};

GlslInterface reflectGlsl(const std::string& glsl, bool vertexStage);

}  // namespace d3dx9_test
