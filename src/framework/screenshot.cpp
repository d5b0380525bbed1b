/*
 * Saves the window's picture under a numbered PNG name. Control runs through four steps, folder,
 * free name, capture and save, and the first that fails prints its reason and ends the attempt.
 * The name search and the save both leave their cause in errno, which is why it is cleared before
 * each of them.
 */
#include "framework/screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/application.h"
#include "image/image_buffer.h"
#include "platform/win32/windows.h"

bool findFreeScreenshotPath(const char* folder, char* path, unsigned pathSize) {
  int length = std::snprintf(path, pathSize, "%s/Screenshot00.png", folder);
  if (length < 0 || static_cast<unsigned>(length) >= pathSize) return false;
  // For the folder "/a" the path is "/a/Screenshot00.png" with length 19, so the digits start at
  // index 13.
  char* digits = path + length - 6;  // the "00" before ".png"
  for (int n = 0; n < 100; n++) {
    digits[0] = static_cast<char>('0' + n / 10);
    digits[1] = static_cast<char>('0' + n % 10);
    struct stat status;
    // Only ENOENT makes a name free; any other failure, such as a denied search, passes for a
    // taken name and leaves its errno for the caller's message.
    if (lstat(path, &status) != 0 && errno == ENOENT) return true;
  }
  return false;
}

// Every failure is said on standard error: a screenshot that silently does
// not happen looks like one that was taken.
void Application::saveScreenshot() {
  std::string folder = win32DesktopFolder(false);
  if (folder.empty()) {
    std::fprintf(stderr, "Could not take a screenshot: no desktop or home folder is known\n");
    return;
  }
  // The fixed part, "/Screenshot00.png" and its terminator, needs 18 bytes, so 32 extra are
  // enough.
  std::vector<char> path(folder.size() + 32);
  errno = 0;
  if (!findFreeScreenshotPath(folder.c_str(), path.data(), static_cast<unsigned>(path.size()))) {
    if (errno != 0) {
      std::fprintf(stderr, "Could not take a screenshot in %s: %s\n", folder.c_str(), std::strerror(errno));
    } else {
      std::fprintf(stderr, "Could not take a screenshot in %s: Screenshot00.png to Screenshot99.png all exist\n",
                   folder.c_str());
    }
    return;
  }
  ImageBuffer image;
  if (!captureScreen(image)) {
    std::fprintf(stderr, "Could not take a screenshot: the window's picture could not be read\n");
    return;
  }
  errno = 0;
  if (!image.save(path.data(), true)) {  // red first in memory
    int error = errno;
    std::fprintf(stderr, "Could not save the screenshot %s: %s\n", path.data(),
                 error != 0 ? std::strerror(error) : "the image could not be written");
    return;
  }
  // A desktop folder that was named but is missing: the user looks there.
  static bool elsewhereSaid = false;
  std::string missing = win32MissingDesktopFolder();
  if (!missing.empty() && !elsewhereSaid) {
    elsewhereSaid = true;
    std::fprintf(stderr, "The desktop folder %s does not exist; screenshots are saved in %s (this one as %s)\n",
                 missing.c_str(), folder.c_str(), path.data());
  }
}
