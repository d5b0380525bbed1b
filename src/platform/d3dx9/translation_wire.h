// The bytes of a translation request (an HLSL program and its options) and
// of its outcome (success, messages, GLSL and constant table), as the
// translator process and the shader cache exchange and keep them.
#pragma once

#include <string>

#include "platform/d3dx9/hlsl_compiler.h"

namespace d3dx9 {

struct TranslationOutcome {
  bool compiled = false;
  std::string errors;
  CompiledShader shader;
};

std::string encodeRequest(const std::string& source, const HlslOptions& options);
// False for bytes that are not a whole request.
bool decodeRequest(const std::string& bytes, std::string& source, HlslOptions& options);

std::string encodeOutcome(const TranslationOutcome& outcome);
// False for bytes that are not a whole outcome.
bool decodeOutcome(const std::string& bytes, TranslationOutcome& outcome);

}  // namespace d3dx9
