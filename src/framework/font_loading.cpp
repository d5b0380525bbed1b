// Application::loadFont: the glyph table, then its texture through the
// renderer the device layer handed in.
#include <cassert>

#include "framework/application.h"
#include "framework/overlay_renderer.h"

bool Application::loadFont(const char* fontPath, const char* texturePath) {
  assert(overlayRenderer != nullptr && "the font texture needs a device");
  if (!font.load(fontPath)) return false;
  font.texture = overlayRenderer->loadFontTexture(texturePath);
  return font.texture != TEXTURE_NONE;
}
