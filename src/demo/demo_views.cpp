/*
 * Maps views to their console names and back through one table indexed by the enumerator's value.
 */
#include "demo/demo_views.h"

#include <strings.h>

namespace {

// The order must follow DemoView's enumerators. The assertion below checks only the number of
// names, so two swapped entries would still compile and mislabel both views.
const char* const kViewNames[] = {"lit",        "self_shadow",   "exact_self_shadow",
                                  "reference",  "difference",    "horizon_slice",
                                  "lookup",     "normals",       "distance_cube"};
static_assert(sizeof(kViewNames) / sizeof(kViewNames[0]) == static_cast<int>(DemoView::Count),
              "every view has a name");

}  // namespace

const char* demoViewName(DemoView view) {
  int index = static_cast<int>(view);
  // Count itself is out of range too, so it gives "unknown".
  if (index < 0 || index >= static_cast<int>(DemoView::Count)) return "unknown";
  return kViewNames[index];
}

bool findDemoView(const char* name, DemoView* out) {
  if (name == nullptr) return false;
  for (int i = 0; i < static_cast<int>(DemoView::Count); i++) {
    if (strcasecmp(kViewNames[i], name) == 0) {
      *out = static_cast<DemoView>(i);
      return true;
    }
  }
  return false;
}
