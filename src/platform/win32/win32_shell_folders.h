// Shell folders: the desktop folder (and, beside it, the cache folder).
//
// CSIDL_DESKTOPDIRECTORY (and CSIDL_DESKTOP) is $XDG_DESKTOP_DIR when set,
// otherwise XDG_DESKTOP_DIR from user-dirs.dirs in the configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), otherwise ~/Desktop; where that folder
// does not exist, the home folder. The path has no trailing slash and fits
// MAX_PATH with its NUL, or the call fails. The create flag is honoured for
// the desktop folder only. Other folders are not supported.
#pragma once

#include <string>

#include "platform/win32/win32_types.h"

#define MAX_PATH 260

#define CSIDL_DESKTOP 0x0000
#define CSIDL_DESKTOPDIRECTORY 0x0010

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);

// Not a Win32 call: the desktop folder as above, of any length the system
// allows (MAX_PATH bounds only the call above); empty when none is known.
std::string win32DesktopFolder(bool create);

// Not a Win32 call: the desktop folder named above where it does not exist
// (and the home folder stands in for it); empty where it exists.
std::string win32MissingDesktopFolder();

// Not a Win32 call: the user's cache folder ($XDG_CACHE_HOME when it is an
// absolute path, else ~/.cache); empty when no home folder is known.
std::string win32CacheFolder();
