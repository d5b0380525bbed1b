// The registry file reader on arbitrary text: it either refuses the text or
// reads keys that write back to text it reads the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/win32/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  win32::RegistryHive hive;
  if (!win32::parseRegistryText(text, hive)) return 0;
  win32::RegistryHive again;
  if (!win32::parseRegistryText(win32::formatRegistryText(hive), again)) std::abort();
  if (again.keys.size() != hive.keys.size()) std::abort();
  for (std::size_t k = 0; k < hive.keys.size(); ++k) {
    const auto& first = hive.keys[k].values;
    const auto& second = again.keys[k].values;
    if (first.size() != second.size()) std::abort();
    for (std::size_t v = 0; v < first.size(); ++v) {
      if (first[v].name != second[v].name || first[v].type != second[v].type ||
          first[v].data != second[v].data) {
        std::abort();
      }
    }
  }
  return 0;
}
