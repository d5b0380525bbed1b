// Where the demo keeps the textures it precomputes (the horizon maps and the
// noise volume): the working folder, or where that cannot be written, the
// user's cache folder. The choice is made once per run.
#pragma once

#include <string>

// The folder cache files are written to, as a prefix for their names: empty
// for the working folder, else a path ending in '/'. Chosen on the first
// call; the first call that chooses the user's cache folder makes it and
// says so once on standard error.
const std::string& cacheFolder();

// The path a cache file of this name is written to.
std::string cacheWritePath(const char* name);
