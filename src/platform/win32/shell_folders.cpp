// The desktop folder, found the way the desktop environment names it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/user_folders.h"
#include "platform/win32/win32_shell_folders.h"

namespace {

// XDG_DESKTOP_DIR="$HOME/Desktop" (or an absolute path) from user-dirs.dirs.
std::string desktopFromUserDirs(const std::string& home) {
  // Returns an empty string when the folder or file is missing or no line is usable. If several
  // lines are, the last one wins, as it would if a shell read the file.
  std::string config = win32::configFolder();
  if (config.empty()) return std::string();
  std::FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
  if (!file) return std::string();
  std::string result;
  char line[1024];
  while (std::fgets(line, sizeof line, file)) {
    const char* prefix = "XDG_DESKTOP_DIR=\"";
    if (std::strncmp(line, prefix, std::strlen(prefix)) != 0) continue;
    std::string value(line + std::strlen(prefix));
    std::size_t quote = value.find('"');
    if (quote == std::string::npos) continue;
    value.resize(quote);
    if (value.rfind("$HOME", 0) == 0) {
      // The 5 skips "$HOME": with the home /home/me, "$HOME/Desktop" becomes /home/me/Desktop.
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      // Relative paths are passed over.
      continue;
    }
    result = value;
  }
  std::fclose(file);
  return result;
}

// Tries the environment, then user-dirs.dirs, then ~/Desktop. The folder need not exist, and the
// result is empty when nothing is known.
std::string desktopFolder() {
  std::string home = win32::homeFolder();
  std::string desktop;
  if (const char* fromEnvironment = std::getenv("XDG_DESKTOP_DIR");
      fromEnvironment && fromEnvironment[0] == '/') {
    desktop = fromEnvironment;
  } else {
    desktop = desktopFromUserDirs(home);
    if (desktop.empty() && !home.empty()) desktop = home + "/Desktop";
  }
  while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
  return desktop;
}

}  // namespace

std::string win32DesktopFolder(bool create) {
  std::string desktop = desktopFolder();
  // Falls back to the home folder when the desktop is missing and was not to be made, or could not
  // be.
  if (!win32::isFolder(desktop) && !(create && win32::makeFolders(desktop))) {
    desktop = win32::homeFolder();
  }
  return desktop;
}

std::string win32MissingDesktopFolder() {
  std::string desktop = desktopFolder();
  // Empty means either that the desktop exists or that none is known.
  return desktop.empty() || win32::isFolder(desktop) ? std::string() : desktop;
}

std::string win32CacheFolder() { return win32::cacheFolder(); }

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL create) {
  if (!path || (folder != CSIDL_DESKTOPDIRECTORY && folder != CSIDL_DESKTOP)) return FALSE;
  std::string desktop = win32DesktopFolder(create != FALSE);
  // MAX_PATH counts the terminating NUL, so the text must be shorter; a longer path fails and is
  // never cut.
  if (desktop.empty() || desktop.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, desktop.c_str(), desktop.size() + 1);
  return TRUE;
}
