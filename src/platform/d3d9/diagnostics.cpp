// Counters behind d3d9LiveObjectCount and d3d9GlErrorCount.
#include "platform/d3d9/diagnostics.h"

#include <cstdio>
#include <cstdlib>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/ref_counted.h"

namespace {
int liveObjects = 0;
int glErrors = 0;
}  // namespace

namespace d3d9gl {

void noteObjectCreated() { ++liveObjects; }
void noteObjectDestroyed() { --liveObjects; }

void noteGlError(const char* message) {
  ++glErrors;
  std::fprintf(stderr, "OpenGL error: %s\n", message);
#ifndef NDEBUG
  // A debug build stops at the call that went wrong (the callback runs
  // synchronously, so it is on the stack).
  std::abort();
#endif
}

}  // namespace d3d9gl

int d3d9LiveObjectCount() { return liveObjects; }
int d3d9GlErrorCount() { return glErrors; }
