// The program as a user installs it: "cmake --install" into a temporary
// DESTDIR (prefix /usr), then the installed commands started from another
// folder, reading their data from where they were installed and writing
// their caches where Linux puts them.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/demo_session.h"
#include "image/image.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Installs the build afresh for each test through the fixture, then checks the result from several
// sides: the files present, the desktop entries, where the demo reads and writes, which box
// program it runs and what the baker produces. Demo runs use a session without a run tree, so its
// temporary folder holds no copy of the data and serves as home and working folder. Shell commands
// go through run(), whose log is printed when one fails. The lists of files are relative to the
// prefix, so they compare directly.
const char* const kCaches[] = {"hzMap0.dds", "hzMap1.dds", "hzMap2.dds", "nMap.dds"};

// Every file the installation holds, relative to the prefix.
const std::set<std::string> kInstalledFiles = {
    "bin/horizon-demo",
    "bin/hzbake",
    "libexec/horizon-demo/shader_translator",
    "libexec/horizon-demo/message_box",
    "share/applications/horizon-demo.desktop",
    "share/doc/horizon-demo/LICENSE",
    "share/doc/horizon-demo/README.md",
    "share/doc/horizon-demo/changelog.gz",
    "share/doc/horizon-demo/copyright",
    "share/doc/horizon-demo/horizon-maps.md",
    "share/horizon-demo/Demo/differenceCount.shd",
    "share/horizon-demo/Demo/distance.shd",
    "share/horizon-demo/Demo/lightPath.pth",
    "share/horizon-demo/Demo/offset.shd",
    "share/horizon-demo/Demo/offsetSelfShadow.shd",
    "share/horizon-demo/Demo/selfShadow.shd",
    "share/horizon-demo/Demo/selfShadowViews.shd",
    "share/horizon-demo/Demo/sky.shd",
    "share/horizon-demo/Demo/standard.shd",
    "share/horizon-demo/Demo/viewDistanceCube.shd",
    "share/horizon-demo/Demo/viewHorizonSlice.shd",
    "share/horizon-demo/Demo/viewLookup.shd",
    "share/horizon-demo/Demo/viewNormals.shd",
    "share/horizon-demo/Demo/zOnly.shd",
    "share/horizon-demo/Models/SimpleCastle/Map.tmdl",
    "share/horizon-demo/Textures/Fonts/Future.dds",
    "share/horizon-demo/Textures/Fonts/Future.font",
    "share/horizon-demo/Textures/Particle.png",
    "share/horizon-demo/Textures/StoneWall_1-4.dds",
    "share/horizon-demo/Textures/StoneWall_1-4Bump.png",
    "share/horizon-demo/Textures/brick01.dds",
    "share/horizon-demo/Textures/brick01Bump.png",
    "share/horizon-demo/Textures/laying_rock7.dds",
    "share/horizon-demo/Textures/laying_rock7Bump.png",
    "share/icons/hicolor/128x128/apps/horizon-demo.png",
    "share/icons/hicolor/256x256/apps/horizon-demo.png",
    "share/icons/hicolor/32x32/apps/horizon-demo.png",
    "share/icons/hicolor/48x48/apps/horizon-demo.png",
    "share/icons/hicolor/64x64/apps/horizon-demo.png",
    "share/man/man1/horizon-demo.1.gz",
    "share/man/man1/hzbake.1.gz",
    "share/metainfo/org.horizon_demo.HorizonDemo.metainfo.xml",
};

// Single quotes keep the shell from splitting or expanding the path; the path itself must hold no
// single quote, which would end the quoting early.
std::string shellQuoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs a shell command with its output in a file; true when it exits 0.
bool run(const std::string& command, const fs::path& log) {
  // The log is overwritten by each run, so it shows the last command alone. After "cd folder &&
  // program" the redirection belongs to the program, not to cd.
  int status = std::system((command + " > " + shellQuoted(log) + " 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A missing folder gives an empty set, where the iterator would throw. Directories are left out,
// so an empty one goes unnoticed.
std::set<std::string> filesUnder(const fs::path& folder) {
  std::set<std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

// The build installed with prefix /usr into a temporary DESTDIR.
class InstalledProgram : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before the install: with an empty DESTDIR, cmake would write to the machine's real
    // /usr.
    ASSERT_FALSE(destdir.path().empty());
    const fs::path log = fs::path(destdir.path()) / "install.log";
    ASSERT_TRUE(run("DESTDIR=" + shellQuoted(destdir.path()) + " " + shellQuoted(HD_CMAKE) + " --install " +
                        shellQuoted(HD_BUILD_DIR) + " --prefix /usr",
                    log))
        << readWholeFile(log);
    // The log lies in DESTDIR but outside the prefix, where it would count as a stray file in the
    // test that compares the two totals.
    fs::remove(log);
  }

  fs::path prefix() const { return fs::path(destdir.path()) / "usr"; }

  TempFolder destdir;
};

TEST_F(InstalledProgram, EveryFileIsWhereALinuxProgramsFilesGo) {
  const std::set<std::string> files = filesUnder(prefix());
  std::vector<std::string> missing, extra;
  // set_difference needs both ranges sorted, which std::set provides. Running it both ways tells a
  // file that was not installed from one that the list does not know.
  std::set_difference(kInstalledFiles.begin(), kInstalledFiles.end(), files.begin(), files.end(),
                      std::back_inserter(missing));
  std::set_difference(files.begin(), files.end(), kInstalledFiles.begin(), kInstalledFiles.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "missing: " << testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << "not expected: " << testing::PrintToString(extra);
  // Nothing outside the prefix.
  EXPECT_EQ(filesUnder(destdir.path()).size(), files.size());

  for (const char* program : {"bin/horizon-demo", "bin/hzbake", "libexec/horizon-demo/message_box"}) {
    // The permission for others is the one that matters when root installs and an ordinary user
    // starts the program.
    EXPECT_NE(fs::status(prefix() / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
  for (int size : {256, 128, 64, 48, 32}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    ImageBuffer icon;
    ASSERT_TRUE(
        icon.loadPNG((prefix() / "share/icons/hicolor" / name / "apps/horizon-demo.png").c_str(), true, false))
        << name;
    // The picture's real size is compared with the folder it lies in, so a 128 pixel icon under
    // 256x256 fails.
    EXPECT_EQ(icon.getWidth(0), size);
    EXPECT_EQ(icon.getHeight(0), size);
  }
}

// The menu entry and the AppStream file as the desktop's own tools read them.
TEST_F(InstalledProgram, TheMenuEntryAndTheAppStreamFileAreValid) {
  const fs::path log = fs::path(destdir.path()) / "validate.log";
  EXPECT_TRUE(
      run("desktop-file-validate " + shellQuoted(prefix() / "share/applications/horizon-demo.desktop"), log))
      << readWholeFile(log);
  EXPECT_TRUE(run("appstreamcli validate --no-net " +
                      shellQuoted(prefix() / "share/metainfo/org.horizon_demo.HorizonDemo.metainfo.xml"),
                  log))
      << readWholeFile(log);
  const std::string entry = readWholeFile(prefix() / "share/applications/horizon-demo.desktop");
  for (const char* line :
       {"\nExec=horizon-demo\n", "\nIcon=horizon-demo\n", "\nCategories=Graphics;3DGraphics;Education;\n"}) {
    // The newlines at both ends make this a match of a whole line: "TryExec=horizon-demo" or
    // "Exec=horizon-demo --help" would not pass for the Exec entry.
    EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;
  }
}

// Started from the user's home folder, the installed demo reads its data
// where it was installed and computes its caches into the user's cache
// folder, without a word about it, also as root (who could write the data
// folder); the next start reads them there.
TEST_F(InstalledProgram, TheDemoStartedFromTheHomeFolderKeepsItsCachesInTheUserCacheFolder) {
  // With parentheses instead of the outer braces this would declare a function, not a session.
  DemoSession demo{DemoSession::WithoutRunTree()};
  const fs::path cache = demo.rootFolder() / "cache";
  DemoLaunch how;
  how.program = (prefix() / "bin/horizon-demo").string();
  how.workingFolder = demo.rootFolder();
  how.environment = {{"XDG_CACHE_HOME", cache.string()}};
  // Taken before the first start, so that any file the demo adds to or removes from the
  // installation shows in the comparison below.
  const std::set<std::string> installed = filesUnder(prefix());

  ASSERT_TRUE(demo.start(how)) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  for (const char* name : kCaches) {
    EXPECT_GT(readFileBytes(cache / "horizon-demo" / name).size(), 128u) << name << "\n" << demo.log();
  }
  EXPECT_EQ(filesUnder(prefix()), installed) << "the installation was written to";
  EXPECT_EQ(filesUnder(demo.rootFolder()).count("run/Demo/standard.shd"), 0u);
  const std::string first = demo.log();
  for (const char* unsaid : {"Error:", "cannot be written", "starting in", "Cannot start"}) {
    EXPECT_EQ(first.find(unsaid), std::string::npos) << unsaid << " in\n" << first;
  }
  // Shows that the first start did compute the caches; without this, the silence expected of the
  // second start would prove nothing.
  EXPECT_NE(first.find("Computing"), std::string::npos) << first;

  // The same session is started again, because its temporary folder still holds the caches of the
  // first run.
  ASSERT_TRUE(demo.start(how)) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  // The session opens its log for appending, so the first run's output is a prefix of the whole;
  // cutting it off leaves what the second run wrote.
  const std::string second = demo.log().substr(first.size());
  EXPECT_EQ(second.find("Computing"), std::string::npos) << "the caches were not read:\n" << second;
  // The search is case-sensitive, so looking for "Computing" does not find "Precomputing".
  EXPECT_EQ(second.find("Precomputing"), std::string::npos) << second;
}

// The installed demo's message boxes are drawn by the installed box
// program, not by one that a build left behind.
TEST_F(InstalledProgram, ItsMessageBoxIsDrawnByTheInstalledBoxProgram) {
  DemoSession demo{DemoSession::WithoutRunTree()};
  DemoLaunch how;
  how.program = (prefix() / "bin/horizon-demo").string();
  how.workingFolder = demo.rootFolder();
  // launch() sets HD_AUTO_MESSAGE_BOX to 1 for the program and applies this list afterwards, so
  // nullopt takes the variable away again.
  how.environment = {{"XDG_CACHE_HOME", (demo.rootFolder() / "cache").string()},
                     {"HD_AUTO_MESSAGE_BOX", std::nullopt}};
  // launch() rather than start(), which would first wait for a window with drawn frames; here the
  // search for the box begins at once.
  ASSERT_TRUE(demo.launch(how));
  fs::path box;
  waitUntil(
      [&] {
        for (pid_t child : childProcesses(demo.processId())) {
          std::error_code error;
          // The link gives the file a process really executes, whatever name it was started under.
          // A child that has ended gives an error and an empty path, and one that has forked but
          // not yet executed the box still points to the demo; neither matches, and the next poll
          // looks again.
          fs::path program = fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
          if (program.filename() == "message_box") box = program;
        }
        // Also stops when the demo has ended, so an early failure is reported without waiting for
        // the whole deadline.
        return !box.empty() || !demo.running();
      },
      DemoSession::kStartDeadline);
  EXPECT_EQ(box, prefix() / "libexec/horizon-demo/message_box") << demo.log();
  kill(demo.processId(), SIGTERM);
  // A program killed by the signal itself would give 128 + 15 = 143, so 0 means that the demo
  // caught SIGTERM and ended normally.
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
}

// --help names the folders this run uses; the tree moved elsewhere still
// finds its data.
TEST_F(InstalledProgram, HelpNamesTheFoldersOfTheRunWhereverTheTreeIs) {
  const fs::path moved = fs::path(destdir.path()) / "moved" / "prefix";
  fs::create_directories(moved.parent_path());
  // Only the parent folder is created beforehand. The move stays inside DESTDIR, so a rename is
  // enough and nothing is left at the old prefix.
  fs::rename(prefix(), moved);
  DemoSession demo{DemoSession::WithoutRunTree()};
  DemoLaunch how;
  how.program = (moved / "bin/horizon-demo").string();
  how.workingFolder = demo.rootFolder();
  how.arguments = {"--help"};
  // Without XDG_CACHE_HOME the cache folder falls back to .cache in the home folder, and launch()
  // sets HOME to the session's root.
  how.environment = {{"XDG_CACHE_HOME", std::nullopt}};
  ASSERT_TRUE(demo.launch(how));
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  const std::string help = demo.log();
  for (const fs::path& folder : {moved / "share/horizon-demo/Demo", demo.rootFolder() / ".cache/horizon-demo",
                                 demo.configFolder() / "horizon-demo/registry.reg", demo.desktopFolder()}) {
    // The newline requires the path to end its line, so a longer path that merely begins with the
    // folder does not count.
    EXPECT_NE(help.find(folder.string() + "\n"), std::string::npos) << folder << " in\n" << help;
  }
  EXPECT_NE(help.find("Usage: horizon-demo "), std::string::npos) << help;
}

// The installed baker, started from another folder, writes what the build
// tree's writes.
TEST_F(InstalledProgram, TheBakerBakesAHeightMapFromAnotherFolder) {
  TempFolder work;
  constexpr int kSize = 32;
  auto* heights = static_cast<unsigned char*>(std::malloc(kSize * kSize));
  ASSERT_NE(heights, nullptr);
  // A fixed pattern without flat areas, the same on each run. Pixel 33 (row 1, column 1) gets 33 *
  // 37 + 11 = 1232, which modulo 256 is 208; its left neighbour gets 171.
  for (int i = 0; i < kSize * kSize; ++i)
    heights[i] = static_cast<unsigned char>((i * 37 + (i / kSize) * 11) % 256);
  ImageBuffer image;
  image.setPixels(heights, kSize, kSize, FORMAT_I8, true, false);
  ASSERT_TRUE(image.savePNG(work.file("rock.png").c_str(), true));

  // Both bakers name their result rock.hz.dds after the input, so each needs its own output
  // folder.
  fs::create_directory(work.file("installed"));
  fs::create_directory(work.file("built"));
  const fs::path log = work.file("bake.log");
  const std::string arguments = " --quiet --directions 8 --output ";
  // The cd happens in the command's own shell and leaves the test's working folder alone. It makes
  // "installed" and "rock.png" relative paths, which the baker must resolve from there and not
  // from its own location.
  ASSERT_TRUE(run("cd " + shellQuoted(work.path()) + " && " + shellQuoted(prefix() / "bin/hzbake") + arguments +
                      "installed rock.png",
                  log))
      << readWholeFile(log);
  ASSERT_TRUE(run(
      "cd " + shellQuoted(work.path()) + " && " + shellQuoted(HD_HZBAKE) + arguments + "built rock.png", log))
      << readWholeFile(log);
  VolumeBuffer baked;
  ASSERT_TRUE(baked.loadDDS(work.file("installed/rock.hz.dds").c_str()));
  // No --size is given, so the result is a quarter of the input on each side, 32 / 4 = 8, with one
  // slice for each of the 8 directions.
  EXPECT_EQ(baked.width, kSize / 4);
  EXPECT_EQ(baked.height, kSize / 4);
  EXPECT_EQ(baked.depth, 8);
  // The load above has already shown that the installed baker's file is a readable DDS volume, so
  // this cannot pass on two empty results.
  EXPECT_EQ(readFileBytes(work.file("installed/rock.hz.dds")), readFileBytes(work.file("built/rock.hz.dds")));
}

}  // namespace
