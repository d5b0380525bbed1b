// Configuration persistence: eleven settings kept as DWORD values under
// HKEY_LOCAL_MACHINE\SOFTWARE\Tarsel, read into the program-wide variables at
// start and written back at exit, only where they changed.
#pragma once

#include <cstdint>

#include "util/growable_array.h"

struct ConfigEntry {
  char* name;  // owned
  std::int32_t value;
  bool dirty;  // created or changed since it was read
};

// A mirror of the key's DWORD values as name/number pairs. Names compare
// without regard to case.
class ConfigStore {
 public:
  constexpr ConfigStore() = default;
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;
  ~ConfigStore();

  // Loads every DWORD value of the key; false if it cannot be opened.
  bool readRegistry();
  // Writes every dirty entry; false if the key cannot be created. With
  // nothing dirty the registry is not touched.
  bool writeRegistry();
  // True while an entry holds a value the registry has not taken.
  bool hasUnsavedChanges() const;

  int getInt(const char* name, int defaultValue) const;
  bool getBool(const char* name, bool defaultValue) const;
  // Marks the entry dirty only when the value changes; a new name makes a
  // new dirty entry.
  void setInt(const char* name, int value);
  void setBool(const char* name, bool value);

  unsigned getCount() const { return entries.getCount(); }
  const ConfigEntry& operator[](unsigned index) const { return entries[index]; }
  // Forgets every entry.
  void clear();

 private:
  // The first entry with that name, or -1.
  int indexOf(const char* name) const;

  GrowableArray<ConfigEntry> entries;
};

// The program's one store, constant-initialised so that it exists before
// any static constructor runs.
extern ConfigStore configStore;

// Reads the settings (defaults where a value is missing), hides the menu and
// console, and gives the key bindings their defaults.
void loadConfiguration();
// Writes back the settings that changed.
void saveConfiguration();
// Gives the eleven settings their defaults, as loadConfiguration does
// without a settings file.
void setDefaultSettings();
