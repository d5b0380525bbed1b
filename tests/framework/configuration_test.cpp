/*
 * Checks how settings travel from the registry through the global configStore into the program's
 * globals and back again. The Configuration fixture points XDG_CONFIG_HOME at a fresh temporary
 * folder, so values written through the Win32 calls stay inside one test. A typical test seeds the
 * key, calls loadConfiguration, changes something, calls saveConfiguration and reads the key again
 * with readAll. Other tests use a ConfigStore of their own to pin down dirty marks and failed
 * writes.
 */
#include "framework/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "framework/globals.h"
#include "platform/win32/windows.h"
#include "support/recording_application.h"
#include "support/temp_folder.h"

namespace {

// The helpers below and the program must use this same key, or seeded values would never reach
// loadConfiguration.
constexpr const char* kKey = "SOFTWARE\\Tarsel";

// The registry of each test lives in its own configuration folder.
class Configuration : public testing::Test {
 protected:
  // The environment must point at the new folder before the first registry call of a test.
  // configStore is a global, so entries left by an earlier test would otherwise pass for loaded
  // ones.
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    configStore.clear();
    resetProgramState();
  }
  void TearDown() override { configStore.clear(); }

  // Creates the key on first use and opens it afterwards. A failed ASSERT here leaves only this
  // helper, not the calling test.
  static void writeValue(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // An array and not a literal, since the class parameter of RegCreateKeyExA is a pointer to
    // non-const char.
    char keyClass[] = "REG_SZ";
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  static void writeDword(const char* name, DWORD value) { writeValue(name, REG_DWORD, &value, 4); }
  // The size counts the terminating null, as REG_SZ data does: "1600" is stored as 5 bytes.
  static void writeString(const char* name, const char* text) {
    writeValue(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
  }
  // Every DWORD value of the key, by name as stored.
  static std::map<std::string, int> readAll() {
    std::map<std::string, int> values;
    HKEY key = nullptr;
    // A missing key gives an empty map, so a test can tell that nothing was ever written.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; i++) {
      char name[256];
      // The length goes in as the buffer size and comes out as the length of the name, so it has
      // to be set anew on each pass.
      DWORD length = sizeof name;
      DWORD type = 0;
      if (RegEnumValueA(key, i, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
      int value = 0;
      DWORD size = 4;
      // Strings are left out of the map, so a setting stored as text looks absent until it is
      // rewritten as a DWORD.
      if (type == REG_DWORD &&
          RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS) {
        values[name] = value;
      }
    }
    RegCloseKey(key);
    return values;
  }
  // Sets all eleven values to something no setting defaults to.
  static void writeAllElevenAs(DWORD value) {
    for (const char* name : {"MouseSpeed", "InvertMouse", "ShowFPS", "WindowedLeft", "WindowedRight",
                             "WindowedTop", "WindowedBottom", "Fullscreen", "Width", "Height", "RefreshRate"}) {
      writeDword(name, value);
    }
  }

  TempFolder folder;
};

// Compared with readAll as a whole, so a missing, extra or wrong value fails the first-run test.
const std::map<std::string, int> kDefaults = {
    {"MouseSpeed", 5},      {"InvertMouse", 1}, {"ShowFPS", 1},          {"WindowedLeft", 0},
    {"WindowedRight", 800}, {"WindowedTop", 0}, {"WindowedBottom", 600}, {"Fullscreen", 0},
    {"Width", 1024},        {"Height", 768},    {"RefreshRate", 85}};

TEST_F(Configuration, FirstRunTakesTheDefaultsAndWritesAllElevenValues) {
  // Values that differ from the defaults, so a load that left these globals alone would be
  // noticed.
  mouseSpeed = 99;
  keyForward = 'W';
  menuVisible = consoleVisible = true;
  loadConfiguration();
  EXPECT_EQ(mouseSpeed, 5);
  EXPECT_TRUE(invertMouse);
  EXPECT_EQ(windowedRight, 800);
  EXPECT_EQ(fullscreenRefreshRate, 85);
  EXPECT_EQ(keyForward, VK_UP);  // key bindings always start at their defaults
  EXPECT_FALSE(menuVisible);
  EXPECT_FALSE(consoleVisible);
  saveConfiguration();
  EXPECT_EQ(readAll(), kDefaults);
}

TEST_F(Configuration, UnchangedRunWritesNothing) {
  // 1 is a usable value for a number and reads as true for a switch, so one value serves all
  // eleven settings.
  writeAllElevenAs(1);
  loadConfiguration();
  EXPECT_EQ(mouseSpeed, 1);
  EXPECT_TRUE(fullscreen);
  // What changes the key behind the program's back survives a save that has
  // nothing to write.
  writeAllElevenAs(3);
  // The globals still match the 1s that were loaded, so no entry turns dirty and the 3s in the
  // registry stay.
  saveConfiguration();
  for (const auto& [name, value] : readAll()) EXPECT_EQ(value, 3) << name;
}

TEST_F(Configuration, WritesOnlyWhatChanged) {
  writeAllElevenAs(1);
  loadConfiguration();
  writeAllElevenAs(3);
  fullscreen = false;  // the fullscreen mode could not be set at start
  saveConfiguration();
  // Fullscreen went from the loaded 1 to 0 and is written; the other ten still equal their loaded
  // 1 and keep the 3.
  for (const auto& [name, value] : readAll()) EXPECT_EQ(value, name == "Fullscreen" ? 0 : 3) << name;
}

TEST_F(Configuration, BoolsAreWrittenBackAsZeroOrOne) {
  writeDword("InvertMouse", 7);  // any value but 0 reads as true
  loadConfiguration();
  EXPECT_TRUE(invertMouse);
  saveConfiguration();
  // The 7 loads as true, which is saved as 1. That differs from the stored 7, so the value is
  // rewritten.
  EXPECT_EQ(readAll()["InvertMouse"], 1);
}

TEST_F(Configuration, IgnoresValuesOfOtherTypesAndMatchesNamesInAnyCase) {
  writeString("Width", "1600");
  writeDword("showfps", 0);
  writeDword("Extra", 42);  // not a setting: kept in the store, left alone
  loadConfiguration();
  EXPECT_EQ(fullscreenWidth, 1024);
  EXPECT_FALSE(showFps);
  // The fallback of -1 would show up here if the load had dropped the unknown value.
  EXPECT_EQ(configStore.getInt("EXTRA", -1), 42);
  saveConfiguration();
  std::map<std::string, int> values = readAll();
  EXPECT_EQ(values["showfps"], 0);  // the existing value, under its own name
  // The map is case-sensitive, so this would catch a second value written beside "showfps". It
  // uses count because the index operator would insert the missing name.
  EXPECT_EQ(values.count("ShowFPS"), 0u);
  EXPECT_EQ(values["Extra"], 42);
  EXPECT_EQ(values["Width"], 1024);  // now a DWORD
}

TEST(ConfigStore, MarksEntriesDirtyOnlyWhenTheyChange) {
  ConfigStore store;
  EXPECT_EQ(store.getInt("a", 9), 9);
  // A read does not store its fallback: had the 9 been kept, this would be true.
  EXPECT_FALSE(store.getBool("a", false));
  store.setBool("a", true);
  ASSERT_EQ(store.getCount(), 1u);
  EXPECT_TRUE(store[0].dirty);
  // A switch is held as a number, so true reads back as 1, here under a name in another case.
  EXPECT_EQ(store.getInt("A", 0), 1);
  store.setInt("A", 1);
  EXPECT_EQ(store.getCount(), 1u);
  EXPECT_STREQ(store[0].name, "a");  // the name as first set
}

TEST_F(Configuration, WriteWithoutDirtyEntriesLeavesTheRegistryAlone) {
  ConfigStore store;
  EXPECT_TRUE(store.writeRegistry());
  EXPECT_TRUE(readAll().empty());
  // False means that the write above did not even create an empty key.
  EXPECT_FALSE(store.readRegistry());  // no key yet
}

TEST_F(Configuration, ASaveThatFailsSaysWhereAndWhy) {
  // A plain file stands where the folder should be, so horizon-demo cannot be created below it and
  // the system reports "Not a directory".
  std::string blocked = folder.file("not-a-folder");
  std::FILE* file = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  // Nothing can be read, so the defaults apply and the save has values to write. With nothing to
  // write, it would not touch the folder.
  loadConfiguration();
  // Capturing starts after the load, so the text checked below comes from the save alone.
  testing::internal::CaptureStderr();
  saveConfiguration();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Could not save the settings in " + blocked + "/horizon-demo: Not a directory\n"),
            std::string::npos)
      << said;
}

TEST_F(Configuration, FailedWriteReportsFalse) {
  // A configuration folder that is a file cannot hold the registry.
  std::string blocked = folder.file("not-a-folder");
  std::FILE* file = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  ConfigStore store;
  // The store needs a dirty entry, since writeRegistry returns true without writing when there is
  // none.
  store.setInt("MouseSpeed", 5);
  EXPECT_FALSE(store.writeRegistry());
  // The entry still counts as unwritten after the failure.
  EXPECT_TRUE(store[0].dirty);
}

}  // namespace
