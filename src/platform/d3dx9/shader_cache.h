// Translated programs kept on disk, one file per program, named by a hash
// of its key: the request (source, entry point, profile, defines, flags)
// and the translator's version, so that a changed translator never finds
// what an older one wrote. A file holds its whole key and a checksum; one
// that is damaged, truncated or another key's is not trusted: the program
// is translated again and the file replaced. Files are written under a
// temporary name and renamed, so a reader never sees half a file.
#pragma once

#include <string>

#include "platform/d3dx9/translation_wire.h"

namespace d3dx9 {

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

 private:
  std::string keyBytes(const std::string& key) const;

  std::string folder_;
  std::string version_;
};

}  // namespace d3dx9
