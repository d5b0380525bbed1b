// Where the demo keeps the textures it precomputes (the horizon maps and the
// noise volume): the working folder, or where that cannot be written, the
// user's cache folder; an installed program's always the user's cache
// folder. The choice is made once per run.
#pragma once

#include <string>

class VolumeBuffer;

// The folder cache files are written to, as a prefix for their names: empty
// for the working folder, else a path ending in '/'. Chosen on the first
// call; the first call that chooses the user's cache folder makes it, and
// for a program run from its build tree says so once on standard error (an
// installed program's caches are always there: nothing is said).
const std::string& cacheFolder();

// Why the folder cacheFolder names cannot be written ("<folder>: <reason>");
// empty when it can. Said once on standard error when the folder is chosen.
const std::string& cacheFolderProblem();

// After a cache file could not be written (errno holds why): said once per
// run on standard error, unless the folder's problem was said already.
void reportCacheNotWritten(const std::string& path);

// The path a cache file of this name is written to.
std::string cacheWritePath(const char* name);

// Reads the cache file at path into volume. A cache is used only when it is
// exactly what would be computed: one byte per texel in one level of the
// given size; any other (a hand-made file, an older program's) is refused,
// as a damaged one is, and computed again.
bool loadCacheFile(VolumeBuffer& volume, const char* path, int width, int height, int depth);

// The folder a run in runFolder keeps its caches in, neither made nor said
// (for --help): an installed program's the user's cache folder,
// $XDG_CACHE_HOME/horizon-demo (else ~/.cache/horizon-demo), even where its
// data folder could be written (by root); a build-tree program's runFolder,
// or where that cannot be written the user's. Empty when the user's is
// wanted and no home folder is known.
std::string cacheFolderFor(const std::string& runFolder);
