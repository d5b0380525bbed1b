// Xlib reads the locale's Compose table (half a megabyte of text for UTF-8
// locales) each time a program opens its input method, some 10 ms of every
// start; given a folder in XCOMPOSECACHE it keeps the table compiled there
// and reads that back, checked against the table's file. Root's programs
// never use such a cache (Xlib's rule).
#pragma once

#include <string>

namespace win32 {

// The folder to give Xlib: the user's cache folder's horizon-demo/compose;
// empty where the user has chosen already (XCOMPOSECACHE is set, or
// ~/.compose-cache, Xlib's own default, exists) or no cache folder is known.
std::string composeCacheFolder();

// Makes that folder and names it in XCOMPOSECACHE, for the display about to
// be opened; nothing when it is empty or cannot be made.
void useComposeCache();

}  // namespace win32
