// Translated programs kept on disk, one file per program, named by a hash
// of its key: the request (source, entry point, profile, defines, flags)
// and the translator's version, so that a changed translator never finds
// what an older one wrote. A file holds its whole key and a checksum; one
// that is damaged, truncated or another key's is not trusted: the program
// is translated again and the file replaced. Files are written under a
// temporary name and renamed, so a reader never sees half a file.
//
// The folder is kept small: an entry read back is marked as used (its
// modification time, at most once a day), and pruning removes the entries
// not used for a long time, then the least recently used while they take
// more than a bound, and temporaries a writer left behind. Other files in
// the folder (the demo's precomputed textures) are never touched.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/d3dx9/translation_wire.h"

namespace d3dx9 {

// What pruning keeps: entries used within unusedFor, at most totalBytes.
struct ShaderCacheLimits {
  std::chrono::hours unusedFor{24 * 30};
  std::uintmax_t totalBytes = 8u << 20;
};

class ShaderCache {
 public:
  ShaderCache(std::string folder, std::string translatorVersion)
      : folder_(std::move(folder)), version_(std::move(translatorVersion)) {}

  const std::string& folder() const { return folder_; }
  // The file that holds, or would hold, the key's entry.
  std::string entryPath(const std::string& key) const;
  // The outcome kept for key; false when there is none to trust.
  bool load(const std::string& key, TranslationOutcome& outcome) const;
  // False with the reason when the entry cannot be written.
  bool store(const std::string& key, const TranslationOutcome& outcome, std::string& reason) const;
  // Removes what the limits leave out; every translator version's entries
  // are pruned alike, so an old version's go once unused.
  void prune(const ShaderCacheLimits& limits = ShaderCacheLimits()) const;

 private:
  std::string keyBytes(const std::string& key) const;

  std::string folder_;
  std::string version_;
};

}  // namespace d3dx9
