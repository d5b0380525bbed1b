/*
 * Turns a view into its console name and a name back into a view, both through one table.
 */
#include "demo/demo_views.h"

#include "demo/name_table.h"

namespace {

const char* const kViewNames[] = {"lit",       "self_shadow", "exact_self_shadow",
                                  "reference", "difference",  "horizon_slice",
                                  "lookup",    "normals",     "distance_cube"};
// Catches a missing name, not two swapped ones: the table must keep DemoView's order.
static_assert(sizeof(kViewNames) / sizeof(kViewNames[0]) == static_cast<int>(DemoView::Count),
              "every view has a name");

}  // namespace

const char* demoViewName(DemoView view) { return nameIn(kViewNames, view); }

bool findDemoView(const char* name, DemoView* out) { return findIn(kViewNames, name, out); }
