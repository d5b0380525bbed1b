// Registry keys and values over the registry file.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/win32/registry_file.h"
#include "platform/win32/user_folders.h"
#include "platform/win32/window_table.h"
#include "platform/win32/win32_registry.h"

namespace {

// One entry of the handle table. Reads are answered from the snapshot, so a value changed in the
// file, or through another handle, after this key was opened does not show here.
struct OpenKey {
  std::string path;
  bool writable = false;
  win32::RegistryKey snapshot;  // what reads see: the key as it was opened and since written
};

// The table of open handles. A map keeps its entries in place while others are added or erased, so
// a pointer from findOpen lasts until its own handle is closed.
std::map<std::uintptr_t, OpenKey>& openKeys() {
  static std::map<std::uintptr_t, OpenKey> keys;
  return keys;
}

// Handles run 0x100, 0x104, 0x108 and so on. A closed one is not given out again, so using it
// later fails as invalid instead of reaching another key.
std::uintptr_t nextHandle = 0x100;

// Null means the handle is not a predefined root. Roots have no entry in openKeys, so reading or
// writing values needs a handle from an open or create call, even for a root's own values.
const char* rootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS) return "HKEY_USERS";
  return nullptr;
}

// Null for a handle that was not given out or is closed, and for the predefined roots.
OpenKey* findOpen(HKEY key) {
  auto found = openKeys().find(reinterpret_cast<std::uintptr_t>(key));
  return found == openKeys().end() ? nullptr : &found->second;
}

// The full path of parent\subKey, without empty components; false for an
// unknown parent or a malformed name.
bool fullPath(HKEY parent, LPCSTR subKey, std::string& path) {
  // A root contributes its name and an open key its stored path, so both kinds of parent end in
  // one absolute path that can be looked up in the file.
  if (const char* root = rootName(parent)) {
    path = root;
  } else if (OpenKey* open = findOpen(parent)) {
    path = open->path;
  } else {
    return false;
  }
  // A null name, like an empty one, means the parent itself.
  if (!subKey) return true;
  std::string_view rest = subKey;
  while (!rest.empty()) {
    std::size_t slash = rest.find('\\');
    std::string_view part = rest.substr(0, slash);
    // An empty component fails: "A\\B" with two backslashes or a leading backslash is refused. One
    // trailing backslash passes, because nothing is left to split after it.
    if (part.empty()) return false;
    path += '\\';
    path += part;
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return true;
}

// fullPath puts a backslash before each component it adds, so a path without one is a bare root.
bool isRootPath(const std::string& path) { return path.find('\\') == std::string::npos; }

// Copies the contents into the new handle, since the hive they come from is a local of the caller.
// Null contents give a key without values, as for a root the file does not mention.
HKEY openHandle(const std::string& path, bool writable, const win32::RegistryKey* contents) {
  OpenKey key;
  key.path = path;
  key.writable = writable;
  if (contents) key.snapshot = *contents;
  // The snapshot takes the path as the caller spelled it, which may differ in case from the one in
  // the file.
  key.snapshot.path = path;
  std::uintptr_t handle = nextHandle;
  nextHandle += 4;
  openKeys()[handle] = std::move(key);
  return reinterpret_cast<HKEY>(handle);
}

// The file as it stands, with a malformed one moved aside so that replacing
// it loses nothing.
bool loadForWriting(const std::string& file, win32::RegistryHive& hive) {
  // A missing file is no failure: the hive is then empty and the caller writes the first file.
  if (win32::readRegistryFile(file, hive) == win32::RegistryFileState::Malformed) {
    // An earlier damaged file kept is kept too: the first free of
    // registry.reg.malformed, registry.reg.malformed.2, ...
    std::string kept = file + ".malformed";
    struct stat info {};
    // lstat also counts a dangling symbolic link as a name in use, which stat would report as
    // missing.
    for (int n = 2; ::lstat(kept.c_str(), &info) == 0; ++n) {
      // With .malformed and .malformed.2 to .malformed.999 all taken, the write is refused and the
      // damaged file stays where it is.
      if (n > 999) return false;
      kept = file + ".malformed." + std::to_string(n);
    }
    if (::rename(file.c_str(), kept.c_str()) != 0) return false;
    std::fprintf(stderr, "The settings file %s could not be read; it was kept as %s\n", file.c_str(),
                 kept.c_str());
    hive.keys.clear();
  }
  return true;
}

// The reason a write failed, for win32LastErrorText: the file and the
// system's words for errno.
LSTATUS writeFailure(LSTATUS status, const std::string& file) {
  // errno is read first, before the string work below can change it.
  int error = errno;
  std::string text = file.empty() ? std::string("no configuration folder is known (HOME is not set)")
                                  : file + ": " + std::strerror(error != 0 ? error : EIO);
  win32::setError(static_cast<DWORD>(status), text);
  return status;
}

// Serves three kinds of call: without a size it reports the type alone, with a size but no buffer
// it reports the length, and with both it copies. A 4-byte value offered a 2-byte buffer copies
// nothing, sets the size to 4 and returns ERROR_MORE_DATA, so the caller can retry.
LSTATUS copyOut(const win32::RegistryValue& value, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (type) *type = value.type;
  if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(value.data.size());
  if (data && *dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  // The stored bytes as they are: a string value keeps its own NUL.
  if (data) std::memcpy(data, value.data.data(), needed);  // NOLINT(bugprone-not-null-terminated-result)
  *dataSize = needed;
  return ERROR_SUCCESS;
}

}  // namespace

// Reads the file afresh on each call, so a new handle sees what was last written. Nothing is
// created here.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!fullPath(key, subKey, path)) return ERROR_INVALID_HANDLE;
  win32::RegistryHive hive;
  std::string file = win32::registryFilePath();
  if (!file.empty()) win32::readRegistryFile(file, hive);  // unreadable reads as empty
  const win32::RegistryKey* found = hive.findKey(path);
  // A root opens even when the file is missing or has no section for it; any other key must be
  // stored.
  if (!found && !isRootPath(path)) return ERROR_FILE_NOT_FOUND;
  *result = openHandle(path, (access & KEY_SET_VALUE) != 0, found);
  return ERROR_SUCCESS;
}

// Makes the folder and the key where they are missing. The disposition tells the caller which of
// the two cases it met.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, const SECURITY_ATTRIBUTES*,
                        PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!fullPath(key, subKey, path)) return ERROR_INVALID_HANDLE;
  std::string folder = win32::registryFolder();
  std::string file = win32::registryFilePath();
  // Replacing the file normally makes a new one in this folder, which needs write and search
  // permission. Checking here reports an unwritable folder at once, even when the key already
  // exists and nothing would be written.
  if (file.empty() || !win32::makeFolders(folder) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
    return writeFailure(ERROR_ACCESS_DENIED, file.empty() ? file : folder);
  }
  win32::RegistryHive hive;
  if (!loadForWriting(file, hive)) return writeFailure(ERROR_ACCESS_DENIED, file);
  const win32::RegistryKey* found = hive.findKey(path);
  if (disposition) *disposition = found ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  if (!found) {
    // The key is stored under its full path; no entries are added for the keys above it.
    hive.keys.push_back(win32::RegistryKey{path, {}});
    if (!win32::replaceFileAtomically(file, win32::formatRegistryText(hive))) {
      return writeFailure(ERROR_ACCESS_DENIED, file);
    }
    // Taken after push_back, which may move the vector's elements.
    found = &hive.keys.back();
  }
  *result = openHandle(path, (access & KEY_SET_VALUE) != 0, found);
  return ERROR_SUCCESS;
}

// Lists the snapshot's values by position: the caller counts up from 0 until ERROR_NO_MORE_ITEMS.
// A value newly set through this handle goes to the end, so earlier indexes keep their meaning.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, DWORD* valueNameLength, DWORD*, DWORD* type,
                      BYTE* data, DWORD* dataSize) {
  OpenKey* open = findOpen(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!valueName || !valueNameLength) return ERROR_INVALID_PARAMETER;
  const auto& values = open->snapshot.values;
  if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
  const win32::RegistryValue& value = values[index];
  // The length counts the NUL on the way in but not on the way out: "Title" needs room for 6 and
  // reports 5. The caller must therefore restore the length before the next call, or a longer name
  // will not fit.
  if (value.name.size() + 1 > *valueNameLength) return ERROR_MORE_DATA;
  std::memcpy(valueName, value.name.c_str(), value.name.size() + 1);
  *valueNameLength = static_cast<DWORD>(value.name.size());
  return copyOut(value, type, data, dataSize);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  OpenKey* open = findOpen(key);
  if (!open) return ERROR_INVALID_HANDLE;
  // A null name asks for the key's default value, which is stored under the empty name and written
  // as @ in the file.
  const win32::RegistryValue* value = win32::RegistryHive::findValue(open->snapshot, valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  return copyOut(*value, type, data, dataSize);
}

// Each call loads the whole file, changes one value and writes the whole file back, so values set
// meanwhile through other handles are kept.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  OpenKey* open = findOpen(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!open->writable) return ERROR_ACCESS_DENIED;
  if (!data && dataSize != 0) return ERROR_INVALID_PARAMETER;
  // The file writes a REG_DWORD as one 32-bit number, so other lengths are refused.
  if (type == REG_DWORD && dataSize != 4) return ERROR_INVALID_PARAMETER;
  win32::RegistryValue value;
  value.name = valueName ? valueName : "";
  value.type = type;
  if (dataSize) value.data.assign(reinterpret_cast<const char*>(data), dataSize);

  std::string file = win32::registryFilePath();
  win32::RegistryHive hive;
  if (file.empty() || !loadForWriting(file, hive)) return writeFailure(ERROR_ACCESS_DENIED, file);
  win32::RegistryKey* stored = hive.findKey(open->path);
  // The key can be absent although the handle is open: a root may never have had a section, or the
  // file may have been replaced since.
  if (!stored) {
    hive.keys.push_back(win32::RegistryKey{open->path, {}});
    stored = &hive.keys.back();
  }
  // The same change goes to the file's key and to this handle's snapshot, so a later read through
  // the handle returns the new value without reading the file.
  for (win32::RegistryKey* target : {stored, &open->snapshot}) {
    if (win32::RegistryValue* existing = win32::RegistryHive::findValue(*target, value.name)) {
      existing->type = value.type;
      existing->data = value.data;
    } else {
      target->values.push_back(value);
    }
  }
  if (!win32::replaceFileAtomically(file, win32::formatRegistryText(hive))) {
    return writeFailure(ERROR_WRITE_FAULT, file);
  }
  return ERROR_SUCCESS;
}

// Closing a root does nothing and succeeds. Closing another handle drops its snapshot, and a
// second close of it returns ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key) {
  if (rootName(key)) return ERROR_SUCCESS;
  return openKeys().erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
