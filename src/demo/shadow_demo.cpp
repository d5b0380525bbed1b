/*
 * Connects the demo's keys, menu entries, data files and device resources to the application
 * framework. initialize creates the mesh and reads its file, loadResources puts it on the device,
 * unloadResources takes it off again and shutdown deletes it. The setters for the shadow mode and
 * the near reach work with or without a device and keep the far-only horizon maps in step with
 * litPass.
 */
#include "demo/shadow_demo.h"

#include "demo/missing_data.h"
#include "framework/menu.h"
#include "platform/win32/windows.h"
#include "render/d3d9_backend.h"
#include "render/device_setup.h"

namespace {

const char kModelFile[] = "../Models/SimpleCastle/Map.tmdl";
const char kLightPathFile[] = "lightPath.pth";
const char kFontFile[] = "../Textures/Fonts/Future.font";
const char kFontTexture[] = "../Textures/Fonts/Future.dds";

}  // namespace

ShadowDemo::ShadowDemo()
    : keyNextView(VK_F2), keyPreviousView(VK_F3), keyPassTimings(VK_F4), keyShadowMode(VK_F5) {
  // In the order of DemoAction (demo_controls.cpp).
  keyActions.add(KeyAction{"Next view: ", &keyNextView, "next view (lit, self_shadow, difference, ...)"});
  keyActions.add(KeyAction{"Previous view: ", &keyPreviousView, "previous view"});
  keyActions.add(KeyAction{"Pass timings: ", &keyPassTimings, "pass timings on or off"});
  keyActions.add(
      KeyAction{"Self-shadowing mode: ", &keyShadowMode, "next self-shadowing mode (horizon, near, near_far)"});
}

ShadowDemo::~ShadowDemo() = default;

void ShadowDemo::buildMenus() {
  // The entries receive the addresses of the options, so demoOptions has to stay in place while
  // the menu uses them. They are added before the base class adds its own.
  menu->root->addEntry("Selfshadowing: ", &demoOptions.selfShadowing, ENTRY_BOOL);
  menu->root->addEntry("Offset mapping: ", &demoOptions.offsetMapping, ENTRY_BOOL);
  menu->root->addEntry("Moving light: ", &demoOptions.movingLight, ENTRY_BOOL);
  D3D9Application::buildMenus();
}

bool ShadowDemo::initialize() {
  demoOptions = DemoOptions();
  // The mesh object stays even when its file cannot be read, so loadResources can use it without a
  // null test.
  mesh = new DeviceMesh();
  // The demo runs without either; the user is told.
  if (!mesh->load(kModelFile)) reportMissingData(kModelFile, "the demo runs without the castle");
  if (!lightPath.load(kLightPathFile)) reportMissingData(kLightPathFile, "the light stays where it is");
  return true;
}

bool ShadowDemo::createDevice() {
  // Under way while the device is made and the font and programs load; not
  // started before the window, whose driver loads fastest in a process
  // that has no other thread yet.
  if (!prefetchStarted) resources.startPrefetch(D3D9Backend::kRgbOrder);
  // Set once and not cleared here, so making the device again does not read the files again.
  prefetchStarted = true;
  return D3D9Application::createDevice();
}

bool ShadowDemo::shutdown() {
  delete mesh;
  // meshPartCount and unloadResources test for null and may still be called after this.
  mesh = nullptr;
  return true;
}

void ShadowDemo::setView(DemoView next) {
  if (static_cast<int>(next) < 0 || next >= DemoView::Count) return;
  view = next;
}

bool ShadowDemo::setShadowMode(SelfShadowMode next) {
  if (static_cast<int>(next) < 0 || next >= SelfShadowMode::Count) return false;
  // Without a device yet, the resources bring the maps when they load.
  if (next == SelfShadowMode::NearFar && renderer != nullptr &&
      !resources.loadFarHorizonMaps(renderer, window, litPass))
    return false;
  // Reached only once the far-only maps are there or can wait for the device, so a failed load
  // leaves the previous mode in force.
  shadowMode = next;
  return true;
}

int ShadowDemo::nearReach(SelfShadowMode mode) const {
  return mode == SelfShadowMode::Near      ? litPass.nearReach
         : mode == SelfShadowMode::NearFar ? litPass.farOnlyNearReach
                                           : 0;
}

bool ShadowDemo::setNearReach(SelfShadowMode mode, int texels) {
  // marchesNearField is true for Count as well, which is why the range is tested separately.
  if (texels < 1 || !marchesNearField(mode) || mode >= SelfShadowMode::Count) return false;
  // This mode marches over the full map, so no map depends on its reach.
  if (mode == SelfShadowMode::Near) {
    litPass.nearReach = texels;
    return true;
  }
  // An unchanged reach returns early and spares dropping and loading the maps again.
  if (texels == litPass.farOnlyNearReach) return true;
  litPass.farOnlyNearReach = texels;
  if (renderer == nullptr) return true;
  // The far-only maps leave out samples within the reach, so a new reach makes them stale. Going
  // from 8 to 6 in NearFar drops them and loads them for 6 at once; in another mode they wait
  // until setShadowMode asks for them.
  DemoResources::dropFarHorizonMaps(renderer, litPass);
  if (shadowMode != SelfShadowMode::NearFar || resources.loadFarHorizonMaps(renderer, window, litPass))
    return true;
  // Without its maps NearFar cannot go on, so Near takes over; the new reach is kept for a later
  // try.
  shadowMode = SelfShadowMode::Near;
  return false;
}

void ShadowDemo::resetView() {
  position = Vector3{800, -310, -800};
  angles = Vector3{0, 0.5f, 0};
}

void ShadowDemo::measureDifference(bool on, int material) {
  countDifference = on;
  countedMaterial = material;
}

bool ShadowDemo::replaceMaterialHeights(int m, const ImageBuffer& heights) {
  return DemoResources::replaceMaterialHeights(renderer, litPass, m, heights);
}

unsigned ShadowDemo::meshPartCount() const { return mesh != nullptr ? mesh->parts.getCount() : 0; }

// Only an insufficient shader model or a failed resource load stops the start; font trouble is
// reported and the demo goes on.
bool ShadowDemo::loadResources() {
  if (!checkShaderModel(deviceCaps)) return false;

  // A damaged glyph table is not used: its rectangles would draw noise.
  const char* withoutFont = "the demo runs without text: menus and console are invisible";
  std::string fontDamage = fontFileDamage(kFontFile);
  if (!fontDamage.empty()) {
    reportMissingDataOnce(kFontFile, withoutFont, fontDamage.c_str());
  } else if (!loadFont(kFontFile, kFontTexture)) {
    // If the glyph for A has a width, the font file was read, so a missing texture is what failed;
    // otherwise the font file gets the blame.
    const char* failed = font.texture == TEXTURE_NONE && font.getGlyph('A').relativeWidth != 0.0f ? kFontTexture
                                                                                                  : kFontFile;
    reportMissingDataOnce(failed, withoutFont);
  }

  // The last argument brings in the far-only maps for a NearFar mode chosen before there was a
  // device.
  if (!resources.load(renderer, window, litPass, shadowMode == SelfShadowMode::NearFar)) return false;
  mesh->uploadBuffers(device);
  return true;
}

bool ShadowDemo::unloadResources() {
  fence.release();
  difference.release();
  // Only the device buffers go; the mesh object stays, so a later loadResources can upload it
  // again.
  if (mesh != nullptr) mesh->releaseBuffers();
  return true;
}
