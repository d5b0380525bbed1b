// The demo's views: what the lit pass draws on the castle's surfaces. `Lit`
// is the ordinary frame; the others show one ingredient of it, or compare the
// horizon map's self-shadow term with the exact one marched in the height map.
#pragma once

enum class DemoView {
  Lit,
  SelfShadow,
  ExactSelfShadow,
  Reference,
  Difference,
  HorizonSlice,
  Lookup,
  Normals,
  DistanceCube,
  Count
};

// The view's name as the console reads it ("lit", "self_shadow", ...);
// "unknown" for a value outside the list.
const char* demoViewName(DemoView view);

// Finds the view with this name, ignoring letter case; false (and *out left
// alone) when there is none.
bool findDemoView(const char* name, DemoView* out);
