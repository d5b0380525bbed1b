// The settings file on arbitrary bytes: the text either parses into a hive
// that writes out and reads back the same, or is refused; and the program's
// own path (open the key, enumerate its values, query each) never fails on
// what the reader accepted.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32/registry_file.h"
#include "platform/win32/user_folders.h"
#include "platform/win32/windows.h"

namespace {

// Order counts as well as content: keys and values are compared position by position, so a writer
// that only reordered them would fail the round trip.
bool sameHive(const win32::RegistryHive& a, const win32::RegistryHive& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    const win32::RegistryKey& x = a.keys[k];
    const win32::RegistryKey& y = b.keys[k];
    if (x.path != y.path || x.values.size() != y.values.size()) return false;
    for (std::size_t v = 0; v < x.values.size(); ++v) {
      if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type ||
          x.values[v].data != y.values[v].data) {
        return false;
      }
    }
  }
  return true;
}

// A private configuration folder, so the file the registry reads is ours.
const std::string& settingsPath() {
  // The static's initialiser runs once per process. The fuzzer asks for this path before the first
  // RegOpenKeyExA, so XDG_CONFIG_HOME is set by then.
  static const std::string path = [] {
    char folder[] = "/tmp/registry_fuzzer.XXXXXX";
    // mkdtemp replaces the X's in place, so the name must be a writable array, and it is the real
    // folder name from here on.
    if (mkdtemp(folder) == nullptr) __builtin_trap();
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::string own = std::string(folder) + "/horizon-demo";
    if (!win32::makeFolders(own)) __builtin_trap();
    return own + "/registry.reg";
  }();
  return path;
}

void readAsTheProgramDoes(bool expectKey) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarsel", 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) {
    // A missing key is an error only if the parsed hive holds it; for refused text or another key
    // the open may fail.
    if (expectKey) __builtin_trap();
    return;
  }
  // The bound keeps one input with very many values from taking too long; usually the first status
  // that is neither success nor ERROR_MORE_DATA ends the loop.
  for (DWORD index = 0; index < 4096; index++) {
    char name[256];
    DWORD nameLength = sizeof name;
    DWORD type = REG_NONE;
    status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
    // A name that does not fit in 256 bytes with its terminator is passed over, since the values
    // after it may still fit.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    // The length excludes the terminator, so 255 is the largest valid one. It is tested first,
    // which keeps the index inside the array.
    if (nameLength >= sizeof name || name[nameLength] != '\0') __builtin_trap();
    BYTE data[64];
    DWORD size = sizeof data;
    status = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    // The size is held to the 64 bytes only on success; with ERROR_MORE_DATA it may be the larger
    // size that is needed.
    if (status == ERROR_SUCCESS && size > sizeof data) __builtin_trap();
  }
  RegCloseKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  win32::RegistryHive hive;
  bool parsed = win32::parseRegistryText(text, hive);
  // Refused text must leave no half-read keys behind.
  if (!parsed && !hive.keys.empty()) __builtin_trap();
  if (parsed) {
    win32::RegistryHive again;
    if (!win32::parseRegistryText(win32::formatRegistryText(hive), again) || !sameHive(hive, again)) {
      __builtin_trap();
    }
  }

  const std::string& path = settingsPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) __builtin_trap();
  // Closing flushes the buffered bytes, which must reach the file before the registry opens it by
  // path.
  std::fclose(file);
  readAsTheProgramDoes(parsed && hive.findKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel") != nullptr);
  return 0;
}
