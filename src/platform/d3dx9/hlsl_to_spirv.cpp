#include "platform/d3dx9/hlsl_to_spirv.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <memory>
#include <mutex>

#include "platform/d3d9/shader_blob.h"

namespace d3dx9 {
namespace {

void initializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

std::string preambleFor(const HlslOptions& options) {
  std::string preamble;
  if (options.rowMajorMatrices) preamble += "#pragma pack_matrix(row_major)\n";
  for (const auto& [name, value] : options.defines) {
    preamble += "#define " + name + " " + value + "\n";
  }
  return preamble;
}

void appendLog(std::string& errors, const char* log) {
  if (log == nullptr) return;
  errors += log;
  if (!errors.empty() && errors.back() != '\n') errors += '\n';
}

const auto kMessages = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules |
                                                EShMsgHlslLegalization);

EShLanguage stageOf(const HlslOptions& options) {
  return options.profile.stage == shader_blob::kStageVertex ? EShLangVertex : EShLangFragment;
}

// A shader with the front end's settings for Direct3D 9 HLSL. The shader
// keeps pointers to the text and its length, so they live beside it;
// source and preamble (the macro definitions) must outlive it.
struct ShaderInput {
  const char* text;
  int length;
  std::unique_ptr<glslang::TShader> shader;
};

std::unique_ptr<ShaderInput> configuredShader(const std::string& source, const std::string& preamble,
                                              const HlslOptions& options) {
  initializeOnce();
  const EShLanguage stage = stageOf(options);
  auto input = std::make_unique<ShaderInput>();
  input->text = source.c_str();
  input->length = static_cast<int>(source.size());
  input->shader = std::make_unique<glslang::TShader>(stage);
  glslang::TShader* shader = input->shader.get();
  shader->setStringsWithLengths(&input->text, &input->length, 1);
  shader->setPreamble(preamble.c_str());
  // The entry point keeps its own name: renaming it to "main" would let a
  // function of that name stand in for an entry point that is not there.
  shader->setEntryPoint(options.entryPoint.c_str());
  shader->setSourceEntryPoint(options.entryPoint.c_str());
  shader->setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
  shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
  shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
  shader->setEnvTargetHlslFunctionality1();
  // Samplers take their register or the lowest free unit; the register
  // block's binding is set later, so keep it out of the samplers' range.
  shader->setShiftBinding(glslang::EResUbo, 64);
  shader->setAutoMapBindings(true);
  shader->setAutoMapLocations(true);
  return input;
}

}  // namespace

bool preprocessHlsl(const std::string& source, const HlslOptions& options, std::string& out,
                    std::string& errors) {
  const std::string preamble = preambleFor(options);
  auto input = configuredShader(source, preamble, options);
  glslang::TShader* shader = input->shader.get();
  glslang::TShader::ForbidIncluder includer;
  if (!shader->preprocess(GetDefaultResources(), 100, ENoProfile, false, false, kMessages, &out, includer)) {
    appendLog(errors, shader->getInfoLog());
    return false;
  }
  return true;
}

bool hlslToSpirv(const std::string& source, const HlslOptions& options, std::vector<std::uint32_t>& spirv,
                 std::string& errors) {
  const EShLanguage stage = stageOf(options);
  const EShMessages messages = kMessages;
  const std::string preamble = preambleFor(options);
  auto input = configuredShader(source, preamble, options);
  glslang::TShader* shader = input->shader.get();
  if (!shader->parse(GetDefaultResources(), 100, false, messages)) {
    appendLog(errors, shader->getInfoLog());
    return false;
  }

  glslang::TProgram program;
  program.addShader(shader);
  if (!program.link(messages) || !program.mapIO()) {
    appendLog(errors, program.getInfoLog());
    if (errors.find("Entry point not found") != std::string::npos) {
      errors += "error: no entry point '" + options.entryPoint + "'\n";
    }
    return false;
  }

  glslang::SpvOptions spvOptions;
  spvOptions.disableOptimizer = false;  // runs the HLSL legalization passes
  spv::SpvBuildLogger logger;
  spirv.clear();
  glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &spvOptions);
  if (spirv.empty()) {
    appendLog(errors, logger.getAllMessages().c_str());
    if (errors.empty()) errors = "error: no code generated\n";
    return false;
  }
  return true;
}

}  // namespace d3dx9
