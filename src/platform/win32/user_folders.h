// The user's home, configuration and cache folders, as the XDG base
// directory rules name them. Shared by the registry file and the shell
// folders.
#pragma once

#include <string>

namespace win32 {

// $HOME, else the password database's home; empty when neither is known.
std::string homeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string configFolder();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string cacheFolder();
// Creates a folder and its missing parents (mode 0700 for new ones).
bool makeFolders(const std::string& path);
bool isFolder(const std::string& path);

}  // namespace win32
