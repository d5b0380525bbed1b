/*
 * Turns an HLSL program into a compiled shader by trying the cache first, then the translator
 * process, and translating inside this process only when that one is unavailable. The encoded
 * request is both the cache key and the message to the worker, so a change to the encoding affects
 * both. The cache pointer is shared between threads and touched only under cacheMutex, which is
 * not held while a translation runs.
 */
#include "platform/d3dx9/hlsl_compiler.h"

#include <dlfcn.h>
#include <spirv_cross/spirv_cross_c.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/d3dx9/build_id.h"
#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/isolated_call.h"
#include "platform/d3dx9/shader_cache.h"
#include "platform/d3dx9/translate_hlsl.h"
#include "util/helper_program.h"

namespace d3dx9 {
namespace {

const std::string& translatorProgram() {
  static const std::string program = helperProgram("shader_translator", HD_SHADER_TRANSLATOR);
  return program;
}

IsolatedWorker& translator() {
  static IsolatedWorker worker(translatorProgram());
  return worker;
}

// Guards the pointer and the calls made through it. A null cache means caching is off, because no
// folder is set or a write failed.
std::mutex cacheMutex;
std::unique_ptr<ShaderCache> cache;

// A program the translator process could not be asked to translate is
// translated here, without the isolation; said once.
bool translateHere(const std::string& source, const HlslOptions& options, TranslationOutcome& outcome) {
  static std::once_flag said;
  std::call_once(said, [] {
    std::fprintf(stderr,
                 "The shader translator %s cannot be started: shaders are translated inside the program, "
                 "where one that crashes the translator ends it\n",
                 translatorProgram().c_str());
  });
  outcome.compiled = translateHlsl(source, options, outcome.shader, outcome.errors);
  return outcome.compiled;
}

}  // namespace

const std::string& translatorVersion() {
  static const std::string version = [] {
    // Identifies the binary that does the translating: without an executable helper that is this
    // program itself.
    std::string program = ::access(translatorProgram().c_str(), X_OK) == 0 ? translatorProgram()
                                                                           : "/proc/self/exe";
    std::string backEnd;
    Dl_info info{};
    // The address of one of its functions leads dladdr to the file the back end was loaded from.
    if (::dladdr(reinterpret_cast<void*>(&spvc_get_version), &info) != 0 && info.dli_fname != nullptr)
      backEnd = fileBuildId(info.dli_fname);
    return "translator " + fileBuildId(program) + "; SPIR-V back end " + backEnd;
  }();
  return version;
}

bool compileHlsl(const std::string& source, const HlslOptions& options, CompiledShader& out,
                 std::string& errors) {
  std::string request = encodeRequest(source, options);
  TranslationOutcome outcome;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (cache && cache->load(request, outcome)) {
      out = std::move(outcome.shader);
      return true;
    }
  }
  std::string reply;
  switch (translator().call(request, reply, errors)) {
    case IsolatedWorker::Result::Failed:
      return false;
    case IsolatedWorker::Result::Unavailable:
      // The result can be dropped here because outcome.compiled is tested below.
      translateHere(source, options, outcome);
      break;
    case IsolatedWorker::Result::Replied:
      if (!decodeOutcome(reply, outcome)) {
        errors += "error: the compiler's reply is damaged\n";
        return false;
      }
      break;
  }
  errors += outcome.errors;
  if (!outcome.compiled) return false;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    std::string reason;
    // Tested again because another thread may have replaced or dropped the cache while the lock
    // was free. Storing must come before the shader is moved out of outcome. Failed compilations
    // have already returned, so they are not stored.
    if (cache && !cache->store(request, outcome, reason)) {
      std::fprintf(stderr,
                   "The shader cache folder %s cannot be written (%s): shaders are translated at every start\n",
                   cache->folder().c_str(), reason.c_str());
      cache.reset();  // said once; nothing more is tried
    }
  }
  out = std::move(outcome.shader);
  return true;
}

}  // namespace d3dx9

void d3dx9UseShaderCache(const char* folder) {
  // Held through pruning, so a concurrent compileHlsl waits at its cache lookup until the folder
  // is ready.
  std::lock_guard<std::mutex> lock(d3dx9::cacheMutex);
  if (folder == nullptr || *folder == '\0') d3dx9::cache.reset();
  else {
    d3dx9::cache = std::make_unique<d3dx9::ShaderCache>(folder, d3dx9::translatorVersion());
    d3dx9::cache->prune();
  }
}
