// A call run in a child process of its own.
//
// glslang's HLSL grammar (Debian 12's version) dereferences a null pointer
// on some malformed programs, for instance a parameter's array size that is
// not one expression ("float4 bump[Vertex shader]"). Parsing in a child
// turns such a crash into a compile error instead of the end of the
// program. The child only computes and writes its result to a pipe; it
// ends with _exit, so nothing of the parent's (stdio buffers, exit
// handlers, the OpenGL context) runs twice. A child that takes longer than
// the time limit is killed.
#pragma once

#include <functional>
#include <string>

namespace d3dx9 {

// Runs work(bytes) in a child and hands back its result and the bytes it
// filled. When the child crashes, is killed or cannot be made to report,
// returns false with a message in errors and bytes empty. Where no child
// can be made at all, runs work here.
bool runIsolated(const std::function<bool(std::string& bytes)>& work, std::string& bytes,
                 std::string& errors, int timeLimitSeconds = 60);

}  // namespace d3dx9
