// What identifies a build of a program or library file: the GNU build ID
// its linker wrote, else its size and modification time.
#pragma once

#include <string>

namespace d3dx9 {

// Hex digits for an ELF file's NT_GNU_BUILD_ID note; else "size-mtime";
// empty when the file cannot be read.
std::string fileBuildId(const std::string& path);

}  // namespace d3dx9
