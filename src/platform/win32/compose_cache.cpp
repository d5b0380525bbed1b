/*
 * Picks a folder for Xlib's compiled Compose tables and passes it on through the process
 * environment. An empty folder name means Xlib's own choice stands, and then neither disk nor
 * environment is touched.
 */
#include "platform/win32/compose_cache.h"

#include <cstdlib>

#include "platform/win32/user_folders.h"

namespace win32 {

std::string composeCacheFolder() {
  const char* chosen = std::getenv("XCOMPOSECACHE");
  if (chosen != nullptr && chosen[0] != '\0') return std::string();
  std::string home = homeFolder();
  if (!home.empty() && isFolder(home + "/.compose-cache")) return std::string();
  std::string caches = cacheFolder();
  return caches.empty() ? std::string() : caches + "/horizon-demo/compose";
}

void useComposeCache() {
  std::string folder = composeCacheFolder();
  if (!folder.empty() && makeFolders(folder)) setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

}  // namespace win32
