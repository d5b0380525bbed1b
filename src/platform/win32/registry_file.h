// The registry's file: REGEDIT4 text, read whole and replaced whole.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Tarsel]
//   "MouseSpeed"=dword:00000005
//   "Title"="text with \" and \\ escaped"
//   "Blob"=hex(3):01,02,ff
//
// Lines ending in a backslash continue on the next line (hex lists);
// comment lines start with ';'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_types.h"

namespace win32 {

struct RegistryValue {
  std::string name;
  DWORD type = 0;
  std::string data;  // raw bytes: 4 little-endian for REG_DWORD, text and NUL for REG_SZ
};

struct RegistryKey {
  std::string path;  // e.g. HKEY_LOCAL_MACHINE\SOFTWARE\Tarsel
  std::vector<RegistryValue> values;
};

struct RegistryHive {
  std::vector<RegistryKey> keys;

  // Case-insensitive lookups; null when absent.
  RegistryKey* findKey(std::string_view path);
  const RegistryKey* findKey(std::string_view path) const;
  static RegistryValue* findValue(RegistryKey& key, std::string_view name);
  static const RegistryValue* findValue(const RegistryKey& key, std::string_view name);
};

// Files larger than this are refused as malformed.
constexpr std::size_t kMaxRegistryFileSize = 1 << 20;

// False for text that is not a well-formed file; hive is then empty.
bool parseRegistryText(std::string_view text, RegistryHive& hive);
std::string formatRegistryText(const RegistryHive& hive);

enum class RegistryFileState { Missing, Read, Malformed };
RegistryFileState readRegistryFile(const std::string& path, RegistryHive& hive);

// The file a path names once every symbolic link on it is followed (the
// path itself where it is no link, or a link cannot be read).
std::string followSymbolicLinks(const std::string& path);

// Writes contents to a temporary file beside path (beside the final target
// where path is a symbolic link, which then stays), flushes it to disk and
// renames it over that file. beforeRename, when given, runs between the two; a
// false result stops there as an interrupted write would (the temporary file
// stays, the old file is untouched) and the call fails.
bool replaceFileAtomically(const std::string& path, const std::string& contents,
                           bool (*beforeRename)(const std::string& temporaryPath) = nullptr);

// $XDG_CONFIG_HOME/horizon-demo/registry.reg (or under ~/.config).
std::string registryFolder();
std::string registryFilePath();

}  // namespace win32
