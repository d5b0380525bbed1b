#include "framework/controls.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/application.h"
#include "framework/menu.h"
#include "platform/win32/windows.h"
#include "util/text_buffer.h"

const KeyBinding kKeyBindings[kKeyBindingCount] = {
    {&keyForward, VK_UP, "Forward: ", "fly forward"},
    {&keyBackward, VK_DOWN, "Backward: ", "fly backward"},
    {&keyLeft, VK_LEFT, "Left: ", "fly left"},
    {&keyRight, VK_RIGHT, "Right: ", "fly right"},
    {&keyUp, VK_CONTROL, "Up: ", "fly up"},
    {&keyDown, VK_SHIFT, "Down: ", "fly down"},
    {&keyResetCamera, VK_RETURN, "Reset camera: ", "reset the camera (while held)"},
    {&keyToggleFps, VK_SPACE, "Toggle Fps: ", "show or hide the frame-rate counter"},
    {&keyMenu, VK_F1, "Menu: ", "menu (arrows, Enter, Left/Right, Escape to go back)"},
    {&keyConsole, VK_TAB, "Console: ", "console (its commands below; Ctrl+C copies its history)"},
    {&keyScreenshot, VK_F9, "Screenshot: ", "screenshot"},
};

void setDefaultKeyBindings() {
  for (const KeyBinding& binding : kKeyBindings) *binding.key = binding.defaultKey;
}

namespace {

// One line of the key help: the key's name in a column, then what it does.
void appendKeyLine(TextBuffer& text, const char* key, const char* action) {
  constexpr unsigned kKeyColumn = 21;
  text.append("  ");
  text.append(key);
  for (unsigned width = static_cast<unsigned>(std::strlen(key)); width < kKeyColumn; width++) text.append(" ");
  text.append(action);
  text.append("\n");
}

const char* keyNameOrCode(int key, char (&code)[16]) {
  if (const char* name = getKeyName(key)) return name;
  std::snprintf(code, sizeof code, "key %d", key);
  return code;
}

// The first of the application's actions bound to key, or -1.
int findKeyAction(const GrowableArray<KeyAction>& actions, int key) {
  for (unsigned i = 0; i < actions.getCount(); i++) {
    if (*actions[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

// The menu and console keys are tested before the menu or the console sees
// a key, so neither may take a key that the menu or the console needs: the
// menu would become unusable for the rest of the run.
bool reservedForMenuAndConsole(int key) {
  switch (key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_BACK:
    case VK_DELETE:
    case VK_INSERT:
    case 'C':
      return true;
    default:
      return false;
  }
}

// The key the highlighted entry may take: 0 (no name, so refused) where it
// is the menu's or the console's own binding and the key is reserved.
int assignableKey(const MenuPage& page, int key) {
  const MenuEntry* entry = page.getSelectedBound(ENTRY_KEY);
  bool opensMenuOrConsole = entry != nullptr && (entry->value == &keyMenu || entry->value == &keyConsole);
  return opensMenuOrConsole && reservedForMenuAndConsole(key) ? 0 : key;
}

}  // namespace

void appendKeyHelp(TextBuffer& text, const GrowableArray<KeyAction>& actions) {
  char code[16];
  for (const KeyBinding& binding : kKeyBindings) {
    appendKeyLine(text, keyNameOrCode(binding.defaultKey, code), binding.action);
  }
  for (const KeyAction& action : actions) {
    appendKeyLine(text, keyNameOrCode(*action.key, code), action.help != nullptr ? action.help : action.label);
  }
  appendKeyLine(text, "left mouse button", "capture the mouse for mouse look (Escape releases it)");
  appendKeyLine(text, "Alt+Enter", "fullscreen and back");
  appendKeyLine(text, "Escape", "release the mouse, or quit");
}

void Application::onKeyDown(int key) {
  if (awaitingKey) {
    menu->current->assignKey(assignableKey(*menu->current, key));
    awaitingKey = false;
  } else if (key == keyMenu) {
    if (!consoleVisible) menuVisible = !menuVisible;
  } else if (key == keyConsole) {
    if (!menuVisible) consoleVisible = !consoleVisible;
  } else if (menuVisible) {
    onMenuKey(key);
  } else if (consoleVisible) {
    onConsoleKey(key);
  } else if (key == VK_ESCAPE) {
    // In a window the first Escape only gives the mouse back.
    if (!fullscreen && mouseCaptured) {
      showCursor(true);
      mouseCaptured = false;
    } else {
      requestClose();
    }
  } else if (key == keyToggleFps) {
    showFps = !showFps;
  } else if (key == keyScreenshot) {
    saveScreenshot();
  } else if (int action = findKeyAction(keyActions, key); action >= 0) {
    onKeyAction(action);
  } else {
    setKeyState(key, true);
  }
}

namespace {

bool isHeld(const bool* keys, int binding) { return keys[binding & 0xFFFF]; }

Vector3 matrixRow(const Matrix4& matrix, int row) { return {matrix(row, 0), matrix(row, 1), matrix(row, 2)}; }

}  // namespace

void Application::processInput() {
  // The axes are those of the previous frame's view: the demo rebuilds the
  // matrix in renderFrame, after this.
  const Vector3 right = matrixRow(viewMatrix, 0);
  const Vector3 up = matrixRow(viewMatrix, 1);
  const Vector3 forward = matrixRow(viewMatrix, 2);
  Vector3 direction = {0.0f, 0.0f, 0.0f};
  if (isHeld(keys, keyLeft)) direction -= right;
  if (isHeld(keys, keyRight)) direction += right;
  if (isHeld(keys, keyBackward)) direction -= forward;
  if (isHeld(keys, keyForward)) direction += forward;
  if (isHeld(keys, keyDown)) direction -= up;
  if (isHeld(keys, keyUp)) direction += up;
  if (isHeld(keys, keyResetCamera)) resetView();

  // Diagonal moves go no faster than straight ones.
  float lengthSquared = dot(direction, direction);
  if (lengthSquared != 0.0f) direction *= 1.0f / std::sqrt(lengthSquared);
  setPosition(position + direction * (frameTime * moveSpeed));
}

void Application::mouseLook(int x, int y) {
  if (!mouseCaptured) return;
  POINT point = {x, y};
  ClientToScreen(window, &point);
  float radiansPerPixel = static_cast<float>(mouseSpeed) * 0.0005f;
  float sign = invertMouse ? 1.0f : -1.0f;
  rotateView(static_cast<float>(windowCenterY - point.y) * sign * radiansPerPixel,
             static_cast<float>(windowCenterX - point.x) * radiansPerPixel);
  // Re-centring only on every second move lets the move that SetCursorPos
  // itself causes pass without being answered by another re-centring.
  recenterToggle = !recenterToggle;
  if (recenterToggle) SetCursorPos(windowCenterX, windowCenterY);
}
