// A run tree of a test's own under /tmp: the build's shaders and light path
// copied into its Demo folder (where the demo writes its caches, so they
// race no other test), its Textures and Models linked to the build's.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// The tree's root, or an empty path when it cannot be made.
inline std::filesystem::path makePrivateRunTree(const char* name) {
  namespace fs = std::filesystem;
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  fs::path root = pattern;
  fs::create_directories(root / "Demo");
  for (const auto& entry : fs::directory_iterator(fs::path(HD_RUN_DIR) / "Demo")) {
    std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".shd" || file == "lightPath.pth")
      fs::copy(entry.path(), root / "Demo" / file);
  }
  fs::create_directory_symlink(fs::path(HD_RUN_DIR) / "Textures", root / "Textures");
  fs::create_directory_symlink(fs::path(HD_RUN_DIR) / "Models", root / "Models");
  return root;
}
