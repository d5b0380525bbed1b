/*
 * Checks the registry calls and the REGEDIT4 text file that stores their keys and values. Most
 * cases write through one handle, close it and open the key again, then compare the values or the
 * file's text. Others call the parser, the formatter or the atomic replacement directly. Damaged
 * files, a folder that cannot be made, symbolic links and an interrupted write are covered as
 * well, so that earlier settings are not lost.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/win32/registry_file.h"
#include "platform/win32/windows.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kSubKey = "SOFTWARE\\Tarsel";

// Points XDG_CONFIG_HOME at a temporary folder, so the cases work on a registry file of their own.
// The folder must be declared before the variable's scope: members are built in that order, and
// the scope's value comes from folder.path().
class RegistryTest : public ::testing::Test {
 protected:
  std::string file() const { return folder.path() + "/horizon-demo/registry.reg"; }

  LSTATUS setDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  }

  // Creates the key, or opens it if it exists, with write access; the caller closes the handle.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  HKEY create() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, const_cast<char*>("REG_SZ"),
                              REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  TempFolder folder;
  ScopedEnvironment config{"XDG_CONFIG_HOME", folder.path()};
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheFileAndNamesIgnoreCase) {
  HKEY written = create();
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(setDword(written, "MouseSpeed", 5), ERROR_SUCCESS);
  // A negative number is stored as its 32-bit pattern, 0xFFFFFFD8 for -40, and must read back as
  // -40.
  EXPECT_EQ(setDword(written, "WindowedLeft", static_cast<DWORD>(-40)), ERROR_SUCCESS);
  const char title[] = "a \"quoted\" \\ name";
  // The size of a string value counts its terminating zero, as sizeof does for the array.
  EXPECT_EQ(RegSetValueExA(written, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(title), sizeof title),
            ERROR_SUCCESS);
  EXPECT_EQ(setDword(written, "mousespeed", 7), ERROR_SUCCESS) << "same value, other case";
  EXPECT_EQ(RegCloseKey(written), ERROR_SUCCESS);
  // Closing ended the handle, so a second close must be refused.
  EXPECT_EQ(RegCloseKey(written), ERROR_INVALID_HANDLE);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\TARSEL", 0, KEY_READ, &key), ERROR_SUCCESS);
  std::vector<std::pair<std::string, DWORD>> found;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // On the way in this is the size of the buffer, on the way out the name's length without the
    // terminating zero, so it has to be set anew for each index.
    DWORD length = sizeof name;
    DWORD type = 0;
    LSTATUS status = RegEnumValueA(key, index, name, &length, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    found.emplace_back(name, type);
  }
  // Values keep the order of their first writing, and the later write as "mousespeed" changed the
  // number but not the stored spelling.
  std::vector<std::pair<std::string, DWORD>> expected = {{"MouseSpeed", REG_DWORD},
                                                         {"WindowedLeft", REG_DWORD},
                                                         {"Title", REG_SZ}};
  EXPECT_EQ(found, expected);

  DWORD value = 0, size = 4, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "MOUSESPEED", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  ASSERT_EQ(RegQueryValueExA(key, "WindowedLeft", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(static_cast<LONG>(value), -40);
  // Too small on purpose: the title needs 18 bytes with its terminating zero. The call must fail
  // and still report that size, so a caller can try again with enough room.
  char text[8];
  DWORD textSize = sizeof text;
  EXPECT_EQ(RegQueryValueExA(key, "Title", nullptr, &type, reinterpret_cast<BYTE*>(text), &textSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(textSize, sizeof title);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  std::string stored = readWholeFile(file());
  // rfind finds the last occurrence, so 0 means that the header stands at the start and nowhere
  // else.
  EXPECT_EQ(stored.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(stored.find("\"MouseSpeed\"=dword:00000007\n"), std::string::npos) << stored;
  // In the file a quote and a backslash each get a backslash in front.
  EXPECT_NE(stored.find("\"Title\"=\"a \\\"quoted\\\" \\\\ name\"\n"), std::string::npos) << stored;
}

TEST_F(RegistryTest, MissingKeyAndReadOnlyHandles) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(file())) << "reading creates nothing";
  // Closing right after creation leaves a key without values, which must still be found by the
  // next open.
  RegCloseKey(create());
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(setDword(key, "Width", 1), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, MalformedOrUnreadableFilesReadAsMissingKeyAndAreKept) {
  std::filesystem::create_directories(folder.path() + "/horizon-demo");
  // Each text breaks one rule: the header, a value before any key, a number of nine digits, a
  // digit that is not hexadecimal, or an unclosed name, key, byte or string.
  const char* damaged[] = {
      "",  // empty
      "REGEDIT5\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n",
      "REGEDIT4\n\"Orphan\"=dword:00000001\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Width\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Width\"=dword:12g4\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Width=dword:00000001\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Blob\"=hex:0,12\n",
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Name\"=\"open\n",
  };
  for (const char* text : damaged) {
    writeWholeFile(file(), text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << text;
  }

  // Replacing a damaged file keeps it beside the new one.
  HKEY key = create();
  EXPECT_EQ(setDword(key, "Width", 800), ERROR_SUCCESS);
  RegCloseKey(key);
  // The loop left its last text in the file, so that is the one which must be kept under the new
  // name.
  EXPECT_EQ(readWholeFile(file() + ".malformed"), damaged[std::size(damaged) - 1]);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);

  // A file that cannot be read as one (here a folder in its place).
  std::filesystem::remove(file());
  std::filesystem::create_directories(file());
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, WellFormedVariantsParse) {
  win32::RegistryHive hive;
  // Covers a byte order mark, CRLF line ends, a comment, an upper-case type with a short number,
  // the unnamed default value, and binary data continued on a second line.
  ASSERT_TRUE(win32::parseRegistryText(
      "\xEF\xBB\xBFREGEDIT4\r\n; comment\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\r\n"
      "\"Width\"=DWORD:400\r\n@=\"default\"\r\n\"Blob\"=hex(3):01,02,\\\r\n  ff\r\n",
      hive));
  ASSERT_EQ(hive.keys.size(), 1u);
  const auto& values = hive.keys[0].values;
  ASSERT_EQ(values.size(), 3u);
  // Numbers are held with the low byte first, so hexadecimal 400 becomes 00 04 00 00. The length
  // is given because the literal contains zero bytes.
  EXPECT_EQ(values[0].data, std::string("\x00\x04\x00\x00", 4));
  EXPECT_EQ(values[1].name, "");
  EXPECT_EQ(values[2].data, "\x01\x02\xff");
  win32::RegistryHive again;
  ASSERT_TRUE(win32::parseRegistryText(win32::formatRegistryText(hive), again));
  EXPECT_EQ(again.keys[0].values[2].data, values[2].data);
}

TEST_F(RegistryTest, UnwritableFolderRefusesToCreateTheKey) {
  // A file where the folder should be: no folder can be made, whoever runs.
  writeWholeFile(folder.path() + "/horizon-demo", "in the way");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_ACCESS_DENIED);
  // A refused creation must not hand out a handle.
  EXPECT_EQ(key, nullptr);
}

TEST_F(RegistryTest, ASettingsFileThatIsALinkIsWrittenThroughToItsTarget) {
  namespace fs = std::filesystem;
  fs::create_directories(folder.path() + "/horizon-demo");
  fs::create_directories(folder.path() + "/dotfiles");
  const std::string target = folder.path() + "/dotfiles/demo.reg";
  writeWholeFile(target, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n\"Width\"=dword:00000320\n");
  // A relative link, and a link to that link.
  fs::create_symlink("../dotfiles/demo.reg", folder.path() + "/horizon-demo/middle.reg");
  // The path to write is reached in two steps, and each relative target counts from the folder
  // holding the link, so the writer has to resolve both.
  fs::create_symlink("middle.reg", file());

  HKEY key = create();
  ASSERT_EQ(setDword(key, "Height", 600), ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_TRUE(fs::is_symlink(folder.path() + "/horizon-demo/middle.reg"));
  std::string written = readWholeFile(target);
  // The old value must survive beside the new one, which is 600, or 258 in hexadecimal.
  EXPECT_NE(written.find("\"Width\"=dword:00000320"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Height\"=dword:00000258"), std::string::npos) << written;
  for (const auto& entry : fs::directory_iterator(folder.path() + "/dotfiles")) {
    EXPECT_EQ(entry.path().filename(), "demo.reg") << "a temporary file was left";
  }
}

TEST_F(RegistryTest, InterruptedWriteLeavesTheOldFileWhole) {
  HKEY key = create();
  ASSERT_EQ(setDword(key, "Width", 1024), ERROR_SUCCESS);
  RegCloseKey(key);
  std::string before = readWholeFile(file());

  // Static, so that the lambda can assign it without a capture.
  static std::string temporary;
  auto interrupt = [](const std::string& path) {
    temporary = path;
    return false;
  };
  // The callback gets the path of the temporary file and returns false, which stops the
  // replacement after the new text is written but before it takes the old file's place.
  EXPECT_FALSE(win32::replaceFileAtomically(file(), "REGEDIT4\n[half", interrupt));
  EXPECT_EQ(readWholeFile(file()), before);
  EXPECT_EQ(readWholeFile(temporary), "REGEDIT4\n[half") << "the new text went elsewhere";

  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "Width", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1024u);
  RegCloseKey(key);
}

}  // namespace
