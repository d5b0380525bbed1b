#include "render/screen_capture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

bool captureClientArea(IDirect3DDevice9* device, int originX, int originY, int width, int height,
                       int screenWidth, int screenHeight, ImageBuffer& image) {
  if (width < 0 || height < 0 || screenWidth <= 0 || screenHeight <= 0) return false;
  // The copy covers the client area where it reaches past the screen's
  // right or bottom edge too: the front buffer holds the whole frame, and a
  // window larger than the screen is still one picture.
  long long coverWidth = std::max<long long>(screenWidth, static_cast<long long>(originX) + width);
  long long coverHeight = std::max<long long>(screenHeight, static_cast<long long>(originY) + height);
  if (coverWidth > INT_MAX / 4 || coverHeight > INT_MAX) return false;
  screenWidth = static_cast<int>(coverWidth);
  screenHeight = static_cast<int>(coverHeight);
  IDirect3DSurface9* screen = nullptr;
  if (FAILED(device->CreateOffscreenPlainSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                 &screen, nullptr)) ||
      screen == nullptr) {
    return false;
  }
  device->GetFrontBufferData(0, screen);
  D3DLOCKED_RECT locked;
  if (FAILED(screen->LockRect(&locked, nullptr, D3DLOCK_READONLY)) || locked.pBits == nullptr) {
    screen->Release();
    return false;
  }
  if (locked.Pitch < screenWidth * 4) {  // rows narrower than the screen: nothing to trust
    screen->UnlockRect();
    screen->Release();
    return false;
  }

  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  auto* block = static_cast<unsigned char*>(std::calloc(bytes > 0 ? bytes : 1, 1));
  if (block == nullptr) {
    screen->UnlockRect();
    screen->Release();
    return false;
  }
  // Only the columns and rows that fall on the copy are read (not those
  // left of or above the screen); the rest stay black.
  int firstColumn = originX < 0 ? -originX : 0;
  int lastColumn = screenWidth - originX < width ? screenWidth - originX : width;
  const auto* rows = static_cast<const unsigned char*>(locked.pBits);
  for (int y = 0; y < height; y++) {
    int screenRow = originY + y;
    if (screenRow < 0 || screenRow >= screenHeight) continue;
    const unsigned char* in = rows + static_cast<size_t>(screenRow) * static_cast<size_t>(locked.Pitch);
    unsigned char* out = block + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = firstColumn; x < lastColumn; x++) {
      const unsigned char* pixel = in + static_cast<size_t>(originX + x) * 4;  // B, G, R, unused
      out[3 * x + 0] = pixel[2];
      out[3 * x + 1] = pixel[1];
      out[3 * x + 2] = pixel[0];
    }
  }
  screen->UnlockRect();
  screen->Release();
  image.setPixels(block, width, height, FORMAT_RGB8, true, false);
  return true;
}
