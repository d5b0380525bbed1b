// Application::loadFont: the glyph table, then its texture through the
// renderer.
#include <cassert>

#include "framework/application.h"
#include "render/render_backend.h"

bool Application::loadFont(const char* fontPath, const char* texturePath) {
  assert(renderer != nullptr && "the font texture needs a device");
  if (!font.load(fontPath)) return false;
  font.texture = renderer->loadTexture(texturePath, TEX_PLAIN);
  return font.texture != TEXTURE_NONE;
}
