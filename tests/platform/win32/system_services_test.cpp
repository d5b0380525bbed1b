/*
 * Checks the parts of the Win32 layer that depend on the Unix environment around the process:
 * special folders, the Compose cache, clocks, window creation with no display, and the choice of
 * SDL video driver. The folder and cache tests point HOME at a temporary folder and then add
 * variables, folders and files step by step, so each expectation rests on what the earlier steps
 * left in place. Environment variables belong to the whole process, which is why tests clear
 * inherited values before they ask.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win32/compose_cache.h"
#include "platform/win32/sdl_window_system.h"
#include "platform/win32/windows.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

std::string desktopPath() {
  // The buffer is read only after a success; a refusal becomes "(failed)", which matches no
  // expected path and so shows up in the failed comparison.
  char path[MAX_PATH];
  if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return "(failed)";
  return path;
}

TEST(ShellFoldersTest, DesktopComesFromTheEnvironmentUserDirsOrHome) {
  TempFolder home;
  ScopedEnvironment homeVariable("HOME", home.path());
  ScopedEnvironment config("XDG_CONFIG_HOME", home.path() + "/config");
  // A value inherited from the session running the tests would win over the home folder and the
  // file checked below.
  unsetenv("XDG_DESKTOP_DIR");

  EXPECT_EQ(desktopPath(), home.path()) << "no Desktop folder: the home folder";
  std::filesystem::create_directories(home.path() + "/Desktop");
  EXPECT_EQ(desktopPath(), home.path() + "/Desktop");

  std::filesystem::create_directories(home.path() + "/config");
  // Desktop still exists here, so getting Schreibtisch shows that the entry in user-dirs.dirs
  // beats the plain Desktop folder, and that $HOME in it is expanded.
  std::filesystem::create_directories(home.path() + "/Schreibtisch");
  writeWholeFile(home.path() + "/config/user-dirs.dirs",
                 "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                 "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(desktopPath(), home.path() + "/Schreibtisch");

  {
    // The file still names Schreibtisch, so this answer also shows that the variable beats the
    // file.
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", home.path() + "/Desktop/");
    EXPECT_EQ(desktopPath(), home.path() + "/Desktop") << "no trailing slash";
  }
  {
    // The slash and MAX_PATH letters make MAX_PATH + 1 characters, too long even before the
    // terminator. HOME is made as long, so no fallback to a path under it would fit either.
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", "/" + std::string(MAX_PATH, 'x'));
    ScopedEnvironment longHome("HOME", "/" + std::string(MAX_PATH, 'y'));
    char path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE))
        << "a path longer than MAX_PATH is refused, not truncated";
  }
}

TEST(ShellFoldersTest, CacheFolderIsAnAbsoluteXdgCacheHomeElseTheHomesDotCache) {
  TempFolder home;
  ScopedEnvironment homeVariable("HOME", home.path());
  struct Case {
    const char* value;  // of XDG_CACHE_HOME; null: unset
    std::string expected;
  };
  // Unset, empty and relative values all fall back to .cache under HOME; only an absolute path is
  // taken as it is.
  const Case cases[] = {
      {nullptr, home.path() + "/.cache"},
      {"", home.path() + "/.cache"},
      {"relative/cache", home.path() + "/.cache"},
      {"/var/tmp/cache", "/var/tmp/cache"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment cache("XDG_CACHE_HOME", c.value ? c.value : "");
    // Null cannot be passed as a string, so the unset case first sets an empty value and then
    // removes the variable.
    if (!c.value) unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(win32CacheFolder(), c.expected) << (c.value ? c.value : "(unset)");
  }
}

// Xlib is given a folder for its compiled Compose table, unless the user
// has chosen one: XCOMPOSECACHE set, or Xlib's own ~/.compose-cache there.
TEST(ComposeCacheTest, XlibGetsAFolderOfTheDemosOwnUnlessTheUserChoseOne) {
  TempFolder home;
  ScopedEnvironment homeVariable("HOME", home.path());
  ScopedEnvironment caches("XDG_CACHE_HOME", home.path() + "/cache");
  const std::string ours = home.path() + "/cache/horizon-demo/compose";
  {
    ScopedEnvironment chosen("XCOMPOSECACHE", "/elsewhere");
    win32::useComposeCache();
    EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "/elsewhere");
  }
  unsetenv("XCOMPOSECACHE");
  std::filesystem::create_directories(home.path() + "/.compose-cache");
  win32::useComposeCache();
  EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr) << "Xlib's own default folder is the user's choice";
  EXPECT_FALSE(std::filesystem::exists(ours));

  // remove() deletes a directory only when it is empty, which holds as nothing was written into
  // it.
  std::filesystem::remove(home.path() + "/.compose-cache");
  win32::useComposeCache();
  ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
  EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), ours);
  EXPECT_TRUE(std::filesystem::is_directory(ours));
  // useComposeCache() changed the variable for the whole process; left set, it would name a folder
  // under this test's temporary home.
  unsetenv("XCOMPOSECACHE");
}

TEST(TimingTest, PerformanceCounterRunsInNanosecondsAndTheTimeStampCounterAdvances) {
  LARGE_INTEGER frequency, first, second;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1000000000LL);
  ULONGLONG ticks = readTimeStampCounter();
  QueryPerformanceCounter(&first);
  Sleep(2);
  QueryPerformanceCounter(&second);
  // At 1,000,000,000 counts a second, the 2 ms sleep must span at least 2,000,000 counts.
  EXPECT_GE(second.QuadPart - first.QuadPart, 2000000LL);
  EXPECT_GT(readTimeStampCounter(), ticks);
}

TEST(NoDisplayTest, WindowCreationFailsWithTheNativeReason) {
  ScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
  unsetenv("DISPLAY");
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "Demo";
  // Registration has to succeed first, or the null window below could come from an unknown class
  // instead of the absent display.
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  EXPECT_EQ(CreateWindowExA(0, "Demo", "Title", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_STRNE(win32LastErrorText(), "");
  UnregisterClassA("Demo", nullptr);
}

}  // namespace

namespace {

TEST(VideoDriverTest, HeadlessDriversOnlyWhenAskedForByName) {
  struct Case {
    const char* driver;
    const char* requested;
    bool acceptable;
  };
  // x11 and wayland pass with nothing requested. The others need their whole name in the
  // comma-separated request, in either case: "x11,DUMMY" admits dummy, but "offscreenx" does not
  // admit offscreen. No driver at all is refused.
  const Case cases[] = {
      {"x11", nullptr, true},           {"wayland", nullptr, true},   {"offscreen", nullptr, false},
      {"dummy", nullptr, false},        {"evdev", nullptr, false},    {"offscreen", "x11", false},
      {"offscreen", "offscreen", true}, {"dummy", "x11,DUMMY", true}, {"offscreen", "offscreenx", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::videoDriverAcceptable(c.driver, c.requested), c.acceptable)
        << (c.driver ? c.driver : "(none)")
        << " with SDL_VIDEODRIVER=" << (c.requested ? c.requested : "(unset)");
  }
}

}  // namespace
