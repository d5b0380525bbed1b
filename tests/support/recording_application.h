// A small Application for the framework's tests: it records every drawText
// call and answers the device operations without a device. resetProgramState
// puts the program-wide variables back to their start-up values.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/configuration.h"
#include "framework/controls.h"
#include "image/image_buffer.h"

struct TextCall {
  std::string text;
  float x, y, charWidth, charHeight;
  float red, green, blue;
};

class RecordingApplication : public Application {
 public:
  bool createDevice() override { return true; }
  bool destroyDevice() override { return true; }
  bool beginScene() override { return true; }
  bool renderFrame() override { return true; }
  bool presentFrame() override { return true; }
  bool onResize(int, int) override { return true; }
  void drawText(const char* text, float x, float y, float charWidth, float charHeight, float red, float green,
                float blue) override {
    texts.push_back({text, x, y, charWidth, charHeight, red, green, blue});
  }
  // A 3 x 2 image of known pixels, or a failed capture.
  bool captureScreen(ImageBuffer& image) override {
    captures++;
    if (!captureSucceeds) return false;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(3 * 2 * 3));
    for (int i = 0; i < 18; i++) pixels[i] = static_cast<unsigned char>(i * 10);
    image.setPixels(pixels, 3, 2, FORMAT_RGB8, true, false);
    return true;
  }
  void resetView() override {
    resetViews++;
    Application::resetView();
  }
  void setPosition(const Vector3& newPosition) override {
    setPositions++;
    Application::setPosition(newPosition);
  }

  // The axes processInput reads: right, up and forward in rows 0, 1, 2.
  void setAxes(const Vector3& right, const Vector3& up, const Vector3& forward) {
    const Vector3 rows[3] = {right, up, forward};
    for (int r = 0; r < 3; r++) {
      viewMatrix(r, 0) = rows[r].x;
      viewMatrix(r, 1) = rows[r].y;
      viewMatrix(r, 2) = rows[r].z;
    }
  }
  // Gives every character the font can draw a width, so typing works.
  void giveFontWidths(float width = 1.0f) {
    for (int c = 32; c < 127; c++) font.glyphs[c].relativeWidth = width;
  }

  std::vector<TextCall> texts;
  bool captureSucceeds = true;
  int captures = 0;
  int resetViews = 0;
  int setPositions = 0;
};

// The program-wide variables as loadConfiguration leaves them with no
// registry key, and the shell's state before the first window.
inline void resetProgramState() {
  setDefaultSettings();
  setDefaultKeyBindings();
  menuVisible = false;
  consoleVisible = false;
  awaitingKey = false;
  frameTime = 0.0f;
  clientWidth = 640;
  clientHeight = 480;
  restartRequested = false;
  mouseCaptured = false;
  windowCenterX = 0;
  windowCenterY = 0;
  recenterToggle = false;
  for (float& sample : fpsSamples) sample = 0.0f;
  fpsSampleIndex = 0;
}
