// Where an installed demo finds its data. "cmake --install" and the Debian
// package put the program in PREFIX/bin/horizon-demo and its data in
// PREFIX/share/horizon-demo, in the run tree's own layout (Demo/ with the
// shaders and the light path, Models/, Textures/); the program runs in that
// Demo folder, whatever folder it was started from, and keeps its caches in
// the user's cache folder. It is found from the executable's own location,
// so any prefix, an unpacked package or a moved tree works.
#pragma once

#include <string>

// The installed data's Demo folder (PREFIX/share/horizon-demo/Demo) when it
// stands beside the program's own folder and holds the demo's first shader;
// empty for a program run from its build tree.
const std::string& installedDemoFolder();

// Whether this run is an installed program's.
inline bool isInstalledRun() { return !installedDemoFolder().empty(); }
