// What the framework needs of the renderer: the font's texture and the draw
// state of text over the frame. The device layer's renderer implements it
// and is handed in as both Application::renderer and
// Application::overlayRenderer in one step (Application::setRenderer).
#pragma once

#include "framework/render_handles.h"

class OverlayRenderer {
 public:
  // The texture of a font page, with the renderer's plain flags; TEXTURE_NONE
  // (and the reason in the error log) when it cannot be loaded.
  virtual TextureHandle loadFontTexture(const char* path) = 0;
  // Applies the state the overlay's text is drawn with: no depth test,
  // every colour channel, alpha blending, font on texture unit 0.
  virtual void applyTextState(TextureHandle font) = 0;

 protected:
  ~OverlayRenderer() = default;
};
