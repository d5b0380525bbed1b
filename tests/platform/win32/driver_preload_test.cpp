#include "platform/win32/driver_preload.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace {

void addDriver(const std::string& folder) {
  std::filesystem::create_directories(folder);
  writeWholeFile(folder + "/swrast_dri.so", "");
}

TEST(DriverPreloadTest, TheDriverFileIsTheOneMesasLoaderWouldSearchFirst) {
  TempFolder root;
  const std::string system = root.file("system"), first = root.file("first"), second = root.file("second");
  addDriver(system);
  addDriver(second);
  std::filesystem::create_directories(first);
  struct Case {
    const char* driversPath;  // nullptr: the variable unset
    std::string defaultFolder;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, system, system + "/swrast_dri.so"},
      {"", system, system + "/swrast_dri.so"},
      {nullptr, first, ""},  // the default folder without the driver
      {nullptr, "", ""},     // no default folder known
  };
  for (const Case& c : cases)
    EXPECT_EQ(win32::graphicsDriverFile(c.driversPath, c.defaultFolder), c.expected)
        << (c.driversPath ? c.driversPath : "(unset)") << " / " << c.defaultFolder;

  // Set, the variable's folders are searched in order and alone.
  const std::string list = first + "::" + second + ":" + system;
  EXPECT_EQ(win32::graphicsDriverFile(list.c_str(), system), second + "/swrast_dri.so");
  EXPECT_EQ(win32::graphicsDriverFile(first.c_str(), system), "");
}

// The premise: a later load of the same file, by another name too, finds the
// copy read in; and finishing drops only the preload's own reference.
TEST(DriverPreloadTest, ALaterLoadFindsThePreloadedCopyAndFinishingLeavesItToItsOtherUsers) {
  const std::string module = HD_PRELOAD_TEST_MODULE;
  // Beside the library: a hard link cannot leave its file system.
  const std::string otherName =
      (std::filesystem::path(module).parent_path() / ("iris_dri-" + std::to_string(getpid()) + ".so")).string();
  ASSERT_EQ(link(module.c_str(), otherName.c_str()), 0) << "a hard link, as Mesa installs its drivers";
  struct Unlink {
    const std::string& path;
    ~Unlink() { unlink(path.c_str()); }
  } unlinkAfter{otherName};

  win32::DriverPreload preload;
  preload.start(module);
  EXPECT_TRUE(preload.running());
  preload.start(module);  // a second start while one is under way does nothing
  void* later = dlopen(otherName.c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(later, nullptr) << dlerror();
  auto* loads = static_cast<int*>(dlsym(later, "preloadTestModuleLoads"));
  ASSERT_NE(loads, nullptr);
  EXPECT_EQ(*loads, 1) << "read in once, whichever load came first";

  preload.finish();
  EXPECT_FALSE(preload.running());
  EXPECT_NE(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "still held by the later load";
  dlclose(later);
  dlclose(later);  // the RTLD_NOLOAD open above took a reference too
  EXPECT_EQ(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the preload kept no reference";
}

TEST(DriverPreloadTest, NothingToReadOrAFileThatIsNoLibraryEndsQuietly) {
  TempFolder folder;
  const std::string notALibrary = folder.file("swrast_dri.so");
  writeWholeFile(notALibrary, "not a library");
  for (const std::string& file : {std::string(), notALibrary, folder.file("missing.so")}) {
    win32::DriverPreload preload;
    preload.start(file);
    preload.finish();
    EXPECT_FALSE(preload.running()) << file;
  }
}

}  // namespace
