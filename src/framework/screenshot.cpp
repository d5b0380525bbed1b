#include "framework/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/application.h"
#include "image/image_buffer.h"
#include "platform/win32/windows.h"

bool findFreeScreenshotPath(const char* folder, char* path, unsigned pathSize) {
  int length = std::snprintf(path, pathSize, "%s/Screenshot00.png", folder);
  if (length < 0 || static_cast<unsigned>(length) >= pathSize) return false;
  char* digits = path + length - 6;  // the "00" before ".png"
  for (int n = 0; n < 100; n++) {
    digits[0] = static_cast<char>('0' + n / 10);
    digits[1] = static_cast<char>('0' + n % 10);
    struct stat status;
    if (lstat(path, &status) != 0 && errno == ENOENT) return true;
  }
  return false;
}

void Application::saveScreenshot() {
  char folder[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) return;
  char path[MAX_PATH + 32];
  if (!findFreeScreenshotPath(folder, path, sizeof path)) return;
  ImageBuffer image;
  if (captureScreen(image)) image.save(path, true);  // red first in memory
}
