/*
 * Converts between modes and names through one table indexed by the mode's value, so the names
 * must stand in the enumeration's order.
 */
#include "demo/self_shadow_modes.h"

#include "demo/name_table.h"

namespace {

const char* const kModeNames[] = {"horizon", "near", "near_far"};
// Catches a missing or extra name, but not two that are swapped.
static_assert(sizeof(kModeNames) / sizeof(kModeNames[0]) == static_cast<int>(SelfShadowMode::Count),
              "every mode has a name");

}  // namespace

const char* selfShadowModeName(SelfShadowMode mode) { return nameIn(kModeNames, mode); }

bool findSelfShadowMode(const char* name, SelfShadowMode* out) { return findIn(kModeNames, name, out); }
