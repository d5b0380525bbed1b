/*
 * Moves the settings between the registry, a store of name and number entries, and the program's
 * variables. Loading fills the store from the registry and then each variable from the store or
 * its default. Saving runs the other way: the variables go into the store, which marks what
 * differs, and only marked entries are written. The table of settings drives both directions, so a
 * new setting needs just a row there.
 */
#include "framework/configuration.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "framework/controls.h"
#include "framework/globals.h"
#include "framework/heap_string.h"
#include "platform/win32/windows.h"

constinit ConfigStore configStore;

namespace {

constexpr const char* kSubKey = "SOFTWARE\\Tarsel";

// One of the two pointers is set and the other is null: the loops test intValue and otherwise
// write through boolValue. A bool's default is given as 0 or 1.
struct Setting {
  const char* name;
  int* intValue;    // an int setting, or
  bool* boolValue;  // a bool setting
  int defaultValue;
};

// In the order they are read and written.
constexpr Setting kSettings[] = {
    {"MouseSpeed", &mouseSpeed, nullptr, 5},
    {"InvertMouse", nullptr, &invertMouse, 1},
    {"ShowFPS", nullptr, &showFps, 1},
    {"WindowedLeft", &windowedLeft, nullptr, 0},
    {"WindowedRight", &windowedRight, nullptr, 800},
    {"WindowedTop", &windowedTop, nullptr, 0},
    {"WindowedBottom", &windowedBottom, nullptr, 600},
    {"Fullscreen", nullptr, &fullscreen, 0},
    {"Width", &fullscreenWidth, nullptr, 1024},
    {"Height", &fullscreenHeight, nullptr, 768},
    {"RefreshRate", &fullscreenRefreshRate, nullptr, 85},
};

}  // namespace

ConfigStore::~ConfigStore() { clear(); }

// The names are heap copies made by copyToHeap and the entries are plain structs, so each name is
// freed here before the array lets go of them.
void ConfigStore::clear() {
  for (ConfigEntry& entry : entries) std::free(entry.name);
  entries.clear();
}

bool ConfigStore::readRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The index advances on skipped values too, so continue cannot get stuck on one.
  for (DWORD index = 0;; index++) {
    char name[256];
    // The call overwrites this with the length of the name it found, so it must be the full buffer
    // size again in each round.
    DWORD nameLength = sizeof name;
    DWORD type = REG_NONE;
    LSTATUS status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;  // a name too long for any setting
    if (status != ERROR_SUCCESS) break;       // the end, or a key we cannot read on
    if (type != REG_DWORD) continue;
    std::int32_t value = 0;
    DWORD size = sizeof value;
    status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // The type and size are checked again because this is a second call, and the value may have
    // changed since it was enumerated.
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) {
      entries.add(ConfigEntry{copyToHeap(name), value, false});
    }
  }
  RegCloseKey(key);
  return true;
}

bool ConfigStore::writeRegistry() {
  HKEY key = nullptr;
  for (ConfigEntry& entry : entries) {
    if (!entry.dirty) continue;
    // The key is opened at the first dirty entry and then reused, so a save without changes needs
    // no write access.
    if (key == nullptr) {
      char keyClass[] = "REG_SZ";
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                          &key, nullptr) != ERROR_SUCCESS) {
        return false;
      }
    }
    // A refused value stays dirty and the loop goes on to the rest. The result is still true,
    // which is why saveConfiguration also asks hasUnsavedChanges.
    if (RegSetValueExA(key, entry.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry.value),
                       sizeof entry.value) == ERROR_SUCCESS) {
      entry.dirty = false;
    }
  }
  if (key != nullptr) RegCloseKey(key);
  return true;
}

bool ConfigStore::hasUnsavedChanges() const {
  for (unsigned i = 0; i < entries.getCount(); i++) {
    if (entries[i].dirty) return true;
  }
  return false;
}

int ConfigStore::indexOf(const char* name) const {
  for (unsigned i = 0; i < entries.getCount(); i++) {
    if (strcasecmp(entries[i].name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

int ConfigStore::getInt(const char* name, int defaultValue) const {
  int index = indexOf(name);
  return index >= 0 ? entries[static_cast<unsigned>(index)].value : defaultValue;
}

bool ConfigStore::getBool(const char* name, bool defaultValue) const {
  return getInt(name, defaultValue ? 1 : 0) != 0;
}

void ConfigStore::setInt(const char* name, int value) {
  int index = indexOf(name);
  if (index < 0) {
    // A setting missing from the registry is written even at its default: without a stored Width,
    // 1024 is added as dirty, while a stored 1024 that is still 1024 stays clean.
    entries.add(ConfigEntry{copyToHeap(name), value, true});
    return;
  }
  ConfigEntry& entry = entries[static_cast<unsigned>(index)];
  if (entry.value != value) {
    entry.value = value;
    entry.dirty = true;
  }
}

void ConfigStore::setBool(const char* name, bool value) { setInt(name, value ? 1 : 0); }

void loadConfiguration() {
  configStore.readRegistry();  // without the key every setting takes its default
  menuVisible = false;
  consoleVisible = false;
  for (const Setting& setting : kSettings) {
    if (setting.intValue != nullptr) {
      *setting.intValue = configStore.getInt(setting.name, setting.defaultValue);
    } else {
      *setting.boolValue = configStore.getBool(setting.name, setting.defaultValue != 0);
    }
  }
  setDefaultKeyBindings();
}

void setDefaultSettings() {
  for (const Setting& setting : kSettings) {
    if (setting.intValue != nullptr) {
      *setting.intValue = setting.defaultValue;
    } else {
      *setting.boolValue = setting.defaultValue != 0;
    }
  }
}

void saveConfiguration() {
  for (const Setting& setting : kSettings) {
    if (setting.intValue != nullptr) {
      configStore.setInt(setting.name, *setting.intValue);
    } else {
      configStore.setBool(setting.name, *setting.boolValue);
    }
  }
  // A failed save loses the changes: the user is told where and why.
  if (!configStore.writeRegistry() || configStore.hasUnsavedChanges()) {
    std::fprintf(stderr, "Could not save the settings in %s\n", win32LastErrorText());
  }
}
