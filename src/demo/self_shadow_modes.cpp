#include "demo/self_shadow_modes.h"

#include <strings.h>

namespace {

const char* const kModeNames[] = {"horizon", "near", "near_far"};
static_assert(sizeof(kModeNames) / sizeof(kModeNames[0]) == static_cast<int>(SelfShadowMode::Count),
              "every mode has a name");

}  // namespace

const char* selfShadowModeName(SelfShadowMode mode) {
  int index = static_cast<int>(mode);
  if (index < 0 || index >= static_cast<int>(SelfShadowMode::Count)) return "unknown";
  return kModeNames[index];
}

bool findSelfShadowMode(const char* name, SelfShadowMode* out) {
  if (name == nullptr) return false;
  for (int i = 0; i < static_cast<int>(SelfShadowMode::Count); i++) {
    if (strcasecmp(kModeNames[i], name) == 0) {
      *out = static_cast<SelfShadowMode>(i);
      return true;
    }
  }
  return false;
}
