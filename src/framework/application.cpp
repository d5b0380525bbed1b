/*
 * Supplies an application's default behaviour: hooks that do nothing or report success, and small
 * setters for view, keys, buttons, cursor and fullscreen state.
 */
#include "framework/application.h"

#include "framework/menu.h"
#include "platform/win32/windows.h"
#include "framework/display_modes.h"

Application::Application() : menu(new MenuTree) {}

Application::~Application() {
  delete menu;
  delete displayModes;
}

bool Application::initialize() { return true; }

bool Application::shutdown() { return true; }

void Application::selectFramebufferFormat(FramebufferFormat&) {}

bool Application::loadResources() { return true; }

bool Application::unloadResources() { return true; }

void Application::onKeyAction(int) {}

void Application::appendStatusText(TextBuffer&) {}

void Application::resetView() {
  position = {0.0f, 0.0f, 0.0f};
  angles = {0.0f, 0.0f, 0.0f};
}

void Application::setPosition(const Vector3& newPosition) { position = newPosition; }

void Application::rotateView(float pitch, float yaw) {
  angles.x += pitch;
  angles.y += yaw;
}

// The mask keeps the index in 0 ... 65535: key 0x10041 lands on 0x41.
void Application::setKeyState(int key, bool down) { keys[key & 0xFFFF] = down; }

void Application::setButtonState(int button, bool down) {
  // Every number other than 0 counts as the right button.
  if (button == 0) {
    leftButtonDown = down;
  } else {
    rightButtonDown = down;
  }
}

void Application::showCursor(bool show) {
  // ShowCursor keeps a counter, not a state: two hides would need two shows, so repeated requests
  // stop here.
  if (show == cursorVisible) return;
  ShowCursor(show ? TRUE : FALSE);
  cursorVisible = show;
}

void Application::requestClose() { PostMessageA(window, WM_CLOSE, 0, 0); }

// Leaving fullscreen restores the display mode and the cursor at once; entering it only sets the
// flags.
void Application::toggleFullscreen() {
  restartRequested = true;
  if (fullscreen) {
    restoreDisplayMode();
    showCursor(true);
    fullscreen = false;
  } else {
    fullscreen = true;
  }
}
