// The Application's display-mode operations over its list of modes.
#include "framework/application.h"
#include "framework/display_modes.h"

void Application::createDisplayModeList() {
  // A repeated call replaces the old list; on the first one the pointer is null and delete does
  // nothing.
  delete displayModes;
  displayModes = createUsableDisplayModeList();
}

bool Application::setDisplayMode(int width, int height, int refreshRate) {
  if (!displayModes) return false;
  // Picks from the listed modes, at 32 bits per pixel.
  return displayModes->applyMode(displayModes->findClosestMode(width, height, 32, refreshRate));
}

bool Application::restoreDisplayMode() { return ChangeDisplaySettingsA(nullptr, 0) == DISP_CHANGE_SUCCESSFUL; }
