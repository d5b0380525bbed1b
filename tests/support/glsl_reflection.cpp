/*
 * Compiles a single shader stage with glslang, links it as a program of its own and copies what
 * reflection reports into plain maps. A parse or link failure returns early with the log filled,
 * compiled false and the maps empty, so check compiled before trusting an absent entry.
 */
#include "support/glsl_reflection.h"

#include <glslang/Include/Types.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <memory>
#include <mutex>

namespace d3dx9_test {

GlslInterface reflectGlsl(const std::string& glsl, bool vertexStage) {
  // glslang must be initialised before the first shader is made; call_once keeps that to one time
  // per process, even with concurrent callers.
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
  GlslInterface result;
  const EShLanguage stage = vertexStage ? EShLangVertex : EShLangFragment;
  auto shader = std::make_unique<glslang::TShader>(stage);
  const char* text = glsl.c_str();
  // setStrings keeps the pointer without copying the text, so glsl must stay unchanged until parse
  // is done.
  shader->setStrings(&text, 1);
  shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientOpenGL, 450);
  shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
  if (!shader->parse(GetDefaultResources(), 450, ECoreProfile, false, false, EShMsgDefault)) {
    result.log = shader->getInfoLog();
    return result;
  }
  // Declared after shader so that it is destroyed first, since it holds a plain pointer to it.
  glslang::TProgram program;
  program.addShader(shader.get());
  // The flags also report block members and inputs or outputs that the shader never uses, and let
  // a fragment stage list its inputs with no vertex stage linked.
  if (!program.link(EShMsgDefault) ||
      !program.buildReflection(EShReflectionAllBlockVariables | EShReflectionAllIOVariables |
                               EShReflectionIntermediateIO)) {
    result.log = program.getInfoLog();
    return result;
  }
  result.compiled = true;
  for (int i = 0; i < program.getNumUniformBlocks(); ++i) {
    const glslang::TObjectReflection& block = program.getUniformBlock(i);
    result.blockBindings[block.name] = block.getBinding();
  }
  for (int i = 0; i < program.getNumUniformVariables(); ++i) {
    const glslang::TObjectReflection& u = program.getUniform(i);
    // Samplers are identified by their binding; other uniforms are recorded by byte offset.
    if (u.getType() != nullptr && u.getType()->getBasicType() == glslang::EbtSampler) {
      result.samplerBindings[u.name] = u.getBinding();
    } else {
      result.memberOffsets[u.name] = u.offset;
    }
  }
  // Variables without a location share the key -1, where the last one read replaces the others.
  auto location = [](const glslang::TObjectReflection& v) {
    const glslang::TType* type = v.getType();
    return type != nullptr && type->getQualifier().hasLocation()
               ? static_cast<int>(type->getQualifier().layoutLocation)
               : -1;
  };
  // Built-ins, gl_PerVertex (reflected as "anon@N") included, have no location.
  auto builtIn = [](const std::string& name) {
    // Searching backwards from position 0 can match only at the start: "gl_Position" gives 0,
    // "my_gl_x" gives npos.
    return name.rfind("gl_", 0) == 0 || name.rfind("anon@", 0) == 0;
  };
  for (int i = 0; i < program.getNumPipeInputs(); ++i) {
    const glslang::TObjectReflection& v = program.getPipeInput(i);
    if (!builtIn(v.name)) result.inputs[location(v)] = v.name;
  }
  for (int i = 0; i < program.getNumPipeOutputs(); ++i) {
    const glslang::TObjectReflection& v = program.getPipeOutput(i);
    if (!builtIn(v.name)) result.outputs[location(v)] = v.name;
  }
  return result;
}

}  // namespace d3dx9_test
