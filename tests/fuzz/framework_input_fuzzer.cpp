// Drives the menus and the console with arbitrary key presses, typed
// characters and frames: whatever the user does, nothing may crash, read or
// write out of bounds, or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/application.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/recording_backend.h"
#include "support/win32_test_support.h"

namespace {

// The keys the menus and the console act on, and a few others.
constexpr int kKeys[] = {VK_RETURN, VK_BACK, VK_DELETE, VK_LEFT,   VK_RIGHT, VK_UP, VK_DOWN,   VK_ESCAPE,
                         VK_TAB,    VK_F1,   VK_SPACE,  VK_INSERT, 'C',      'W',   VK_CONTROL};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptedNativeSystem* native = new ScriptedNativeSystem;
  resetProgramState();
  frameTime = 0.01f;
  RecordingApplication app;
  app.captureSucceeds = false;  // a screenshot key press writes no file
  app.giveFontWidths(0.75f);
  app.font.texture = 0;
  RecordingBackend backend;
  app.renderer = &backend;
  app.overlayRenderer = &backend;
  app.buildMenus();
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    std::uint8_t value = data[i + 1];
    switch (data[i] % 5) {
      case 0:
        app.onChar(value);
        break;
      case 1:
        app.onKeyDown(kKeys[value % (sizeof kKeys / sizeof kKeys[0])]);
        break;
      case 2:
        app.onKeyDown(value);
        break;
      case 3:
        app.setKeyState(value, false);
        break;
      default:
        app.processInput();
        app.texts.clear();
        app.drawOverlay();
        break;
    }
  }
  app.drawOverlay();
  app.renderer = nullptr;
  app.overlayRenderer = nullptr;
  takeCloseRequests();
  native->system.clipboard.clear();
  return 0;
}
