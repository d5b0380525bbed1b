// The program's one application object, made during static initialisation
// (after the constant-initialised error log and configuration store) so the
// shell finds it in appInstance when main() starts. The shell deletes it.
#include "demo/shadow_demo.h"
#include "framework/globals.h"

namespace {

const bool demoCreated = (appInstance = new ShadowDemo(), true);

}  // namespace
