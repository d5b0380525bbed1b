// Application: the base class of every program built on the framework.
//
// It holds everything that does not depend on the graphics device (camera,
// font, menus, console, key and mouse state, display modes) and declares the
// lifecycle operations that the shell calls in a fixed order:
//   initialize; resetView, createDisplayModeList, buildMenus; then for each
//   window: onResize (already during window creation, before any device),
//   createDevice, loadResources, and per frame processInput, beginScene,
//   renderFrame, drawOverlay, presentFrame; on close unloadResources and
//   destroyDevice; at the end shutdown and the virtual destructor.
// A device layer derives from it and provides the pure operations.
#pragma once

#include "framework/bitmap_font.h"
#include "framework/console.h"
#include "framework/globals.h"
#include "framework/menu.h"
#include "platform/win32/win32_types.h"
#include "util/growable_array.h"
#include "util/math3d.h"
#include "util/text_buffer.h"

class OverlayRenderer;
class RenderBackend;
class ImageBuffer;
class Tokenizer;
struct DisplayModeList;

// A bindable action of the derived application: its Controls page label
// (ending in ": "), the key code it answers to, owned by the derived class
// so that the page can rebind it, and what it does in the words of the help
// text (the label where there are none).
struct KeyAction {
  const char* label;
  int* key;
  const char* help = nullptr;
};

// The frame buffer a derived class would like; the device layer passes one
// with these defaults through selectFramebufferFormat.
struct FramebufferFormat {
  int redBits = 8;
  int greenBits = 8;
  int blueBits = 8;
  int alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 0;
  int samples = 0;  // multisample count, 0 for none
};

class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // ---- Virtual operations, in this order ---------------------------------
  virtual ~Application();
  // The standard pages; a derived class adds its root entries first.
  virtual void buildMenus();
  // Enter on an entry with neither submenu nor value (other than the root
  // page's own commands). The base takes a display mode on its page.
  virtual bool onMenuItem();
  virtual bool initialize();
  virtual bool shutdown();
  virtual bool createDevice() = 0;
  virtual void selectFramebufferFormat(FramebufferFormat& format);
  virtual bool destroyDevice() = 0;
  virtual bool loadResources();
  virtual bool unloadResources();
  virtual bool beginScene() = 0;
  virtual bool renderFrame() = 0;
  virtual bool presentFrame() = 0;
  // The client size; arrives before a device exists, too. False when the
  // device cannot take that size: it keeps the size it had.
  virtual bool onResize(int width, int height) = 0;
  virtual void resetView();
  // Camera motion from the bound keys, once per frame.
  virtual void processInput();
  virtual void setPosition(const Vector3& newPosition);
  // No limits: the camera can turn over.
  virtual void rotateView(float pitch, float yaw);
  virtual void setKeyState(int key, bool down);
  virtual void setButtonState(int button, bool down);
  // Runs the console line in commandLine; appends the answer to reply and
  // returns whether the command was recognised.
  virtual bool executeCommand(TextBuffer& reply);
  // Text in client-area units: (0, 0) top left, (1, 1) bottom right.
  virtual void drawText(const char* text, float x, float y, float charWidth, float charHeight, float red,
                        float green, float blue) = 0;
  // Frame rate, menu and console over the frame.
  virtual void drawOverlay();
  // ---- Extension points for the derived application ----------------------
  // A console command the base table does not know: name is the line's
  // first token, arguments stands after it. Returns whether the command is
  // the application's (the reply as for executeCommand); the base knows none.
  virtual bool executeApplicationCommand(const char* name, Tokenizer& arguments, TextBuffer& reply);
  // The key of keyActions[index] went down with neither menu nor console
  // shown.
  virtual void onKeyAction(int index);
  // Lines drawn under the frame-rate counter (at its place when it is
  // hidden), one per line feed; the base adds none.
  virtual void appendStatusText(TextBuffer& text);
  // The client area as shown, FORMAT_RGB8 with red first.
  virtual bool captureScreen(ImageBuffer& image) = 0;

  // ---- Non-virtual operations --------------------------------------------
  // Calls the system's ShowCursor only when the visibility really changes.
  void showCursor(bool show);
  // Posts WM_CLOSE to the window; the shell does the rest.
  void requestClose();
  // Flips fullscreen and asks the shell for a new window; the caller then
  // calls requestClose.
  void toggleFullscreen();
  void createDisplayModeList();
  bool setDisplayMode(int width, int height, int refreshRate);
  bool restoreDisplayMode();
  void onKeyDown(int key);
  void mouseLook(int x, int y);
  void onChar(int character);
  void saveScreenshot();
  bool loadFont(const char* fontPath, const char* texturePath);
  // The median of the last 15 frame rates at which the counter was drawn.
  float getSmoothedFps();
  // Sets renderer and overlayRenderer to one object, a renderer that also
  // serves the overlay (a RenderBackend); null clears both.
  template <class Renderer>
  void setRenderer(Renderer* backend) {
    renderer = backend;
    overlayRenderer = backend;
  }

  // ---- Fields, in this order ---------------------------------------------
  RenderBackend* renderer = nullptr;  // made by createDevice, per window
  float moveSpeed = 1024.0f;          // world units per second
  Vector3 position = {0.0f, 0.0f, 0.0f};
  Vector3 angles = {0.0f, 0.0f, 0.0f};  // radians: x pitch, y yaw, z roll
  // Rows 0, 1 and 2 are the camera's right, up and forward axes in world
  // space; the demo writes it each frame after processInput has read it.
  Matrix4 viewMatrix;
  Matrix4 projectionMatrix;
  BitmapFont font;
  MenuTree* menu;                     // owned
  MenuPage* configureMenu = nullptr;  // owned by the tree
  MenuPage* displayModeMenu = nullptr;
  MenuPage* controlsMenu = nullptr;
  TextBuffer commandLine;
  unsigned cursorPos = 0;  // index into commandLine
  ConsoleLineList consoleLines;
  bool keys[65536] = {};  // by the low 16 bits of the virtual-key code
  int mouseX = 0;
  int mouseY = 0;
  bool leftButtonDown = false;
  bool rightButtonDown = false;
  bool cursorVisible = true;
  HWND window = nullptr;                    // set on WM_CREATE
  DisplayModeList* displayModes = nullptr;  // owned
  // Filled by the derived class before buildMenus, which lists them at the
  // end of the Controls page.
  GrowableArray<KeyAction> keyActions;
  // The renderer as the overlay and loadFont use it; setRenderer keeps it
  // with renderer.
  OverlayRenderer* overlayRenderer = nullptr;

 private:
  void onMenuKey(int key);
  void onMenuEnter();
  void onConsoleKey(int key);
  void runCommandLine();
  void copyConsoleToClipboard();
  // Draws the status lines under the counter; where the last one ends.
  float drawStatusLines(const char* text);

  // The root page's own commands, known by identity rather than by text.
  const MenuEntry* toggleFullscreenEntry = nullptr;
  const MenuEntry* exitEntry = nullptr;
};
