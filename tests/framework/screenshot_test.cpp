/*
 * Checks how screenshots are named, written and refused, using real files in a temporary folder.
 * The fixture points XDG_DESKTOP_DIR at that folder, so saveScreenshot searches there for the
 * first free name from 00 to 99, and the recording application supplies a small picture or a
 * failed capture. The last two tests call the name search directly, with a buffer of their own.
 */
#include "framework/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/application.h"
#include "image/image_buffer.h"
#include "support/recording_application.h"
#include "support/temp_folder.h"

namespace {

class Screenshot : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so no screenshot is taken with an
  // empty desktop path.
  void SetUp() override {
    ASSERT_FALSE(desktop.path().empty());
    setenv("XDG_DESKTOP_DIR", desktop.path().c_str(), 1);
    resetProgramState();
    app = std::make_unique<RecordingApplication>();
  }
  void TearDown() override { unsetenv("XDG_DESKTOP_DIR"); }

  // Leaves an empty file, so a later size of 0 proves that nothing was written over it.
  void touch(const std::string& name) {
    std::FILE* file = std::fopen(desktop.file(name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  // Follows symbolic links, so a dangling link counts as absent here although its name is taken.
  bool exists(const std::string& name) const { return std::filesystem::exists(desktop.file(name)); }
  std::string name(int n) const {
    char text[32];
    std::snprintf(text, sizeof text, "Screenshot%02d.png", n);
    return text;
  }

  TempFolder desktop;
  std::unique_ptr<RecordingApplication> app;
};

TEST_F(Screenshot, TakesTheFirstFreeNumber) {
  touch("Screenshot00.png");
  touch("Screenshot02.png");
  app->saveScreenshot();
  ASSERT_TRUE(exists("Screenshot01.png"));
  ImageBuffer image;
  ASSERT_TRUE(image.loadPNG(desktop.file("Screenshot01.png").c_str(), true, false));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  // The picture is 3 by 2 pixels of 3 bytes, so index 17 is its last byte.
  EXPECT_EQ(image.format, FORMAT_RGB8);
  // Red first in memory, as captured.
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[1], 10);
  EXPECT_EQ(image.pixels[17], 170);
  // 01 has just been written and 02 was there before, so the search goes on to 03.
  app->saveScreenshot();
  EXPECT_TRUE(exists("Screenshot03.png"));
}

TEST_F(Screenshot, WritesNothingWhenAllHundredNamesAreTaken) {
  for (int n = 0; n < 100; n++) touch(name(n));
  app->saveScreenshot();
  // No capture at all: the name is found before the picture is read.
  EXPECT_EQ(app->captures, 0);
  EXPECT_EQ(std::filesystem::file_size(desktop.file("Screenshot00.png")), 0u);
}

TEST_F(Screenshot, FailedCaptureWritesNoFile) {
  app->captureSucceeds = false;
  app->saveScreenshot();
  // The capture was tried, and its failure leaves not even an empty file behind.
  EXPECT_EQ(app->captures, 1);
  EXPECT_FALSE(exists("Screenshot00.png"));
}

// A name is taken by whatever stands there, even when it cannot be read: a
// dangling link is neither followed nor replaced.
TEST_F(Screenshot, NeverWritesThroughOrOverAnExistingName) {
  // The target is never created, so a check that follows links would call Screenshot00.png free,
  // and writing there would create elsewhere.png. The directory takes 01, which leaves 02.
  std::string target = desktop.file("elsewhere.png");
  ASSERT_EQ(symlink(target.c_str(), desktop.file("Screenshot00.png").c_str()), 0);
  std::filesystem::create_directory(desktop.file("Screenshot01.png"));
  app->saveScreenshot();
  EXPECT_TRUE(exists("Screenshot02.png"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Screenshot, EveryFailureIsSaidOnStandardErrorWithThePath) {
  struct Case {
    const char* what;
    std::string desktop;
    bool allTaken;
    bool captureSucceeds;
    std::string said;
  };
  // The process file system takes no new files, not even from root.
  const Case cases[] = {
      {"unwritable folder", "/proc", false, true, "Could not save the screenshot /proc/Screenshot00.png: "},
      {"failed capture", desktop.path(), false, false,
       "Could not take a screenshot: the window's picture could not be read\n"},
      {"every name taken", desktop.path(), true, true,
       "Could not take a screenshot in " + desktop.path() +
           ": Screenshot00.png to Screenshot99.png all exist\n"},
  };
  // The case with every name taken has to come last, because its hundred files stay in the shared
  // folder and would hide the failed capture.
  for (const Case& c : cases) {
    setenv("XDG_DESKTOP_DIR", c.desktop.c_str(), 1);
    if (c.allTaken) {
      for (int n = 0; n < 100; n++) touch(name(n));
    }
    app->captureSucceeds = c.captureSucceeds;
    testing::internal::CaptureStderr();
    app->saveScreenshot();
    std::string said = testing::internal::GetCapturedStderr();
    // Only the start is compared, since the message for the unwritable folder goes on after the
    // colon.
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.what << ": " << said;
  }
}

TEST_F(Screenshot, ADesktopPathOfAnyLengthTakesScreenshots) {
  // Well past the 260 characters of a Windows path.
  std::string deep = desktop.path();
  while (deep.size() < 400) deep += "/a-folder-with-a-long-name";
  // Each turn adds 26 characters, so the path ends up 400 to 425 long, or a little more if it
  // started longer. Its parts stay short because file systems limit single names far more tightly
  // than whole paths.
  std::filesystem::create_directories(deep);
  setenv("XDG_DESKTOP_DIR", deep.c_str(), 1);
  testing::internal::CaptureStderr();
  app->saveScreenshot();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(std::filesystem::exists(deep + "/Screenshot00.png"));
}

// The folder takes 12 characters, "/Screenshot00.png" 17 and the NUL 1, which makes 30; one more
// letter in the folder needs 31. The folder need not exist, as a name missing from it counts as
// free.
TEST(ScreenshotPath, RefusesAFolderNameThatDoesNotFit) {
  char path[30];  // "/nonexistent/Screenshot00.png" and its NUL, exactly
  EXPECT_TRUE(findFreeScreenshotPath("/nonexistent", path, sizeof path));
  EXPECT_STREQ(path, "/nonexistent/Screenshot00.png");
  EXPECT_FALSE(findFreeScreenshotPath("/nonexistent2", path, sizeof path));
}

// Looking up a name beneath a regular file fails with a different error than a missing name does.
// Such a failure must not count as a free name.
TEST(ScreenshotPath, FindsNoNameInAFolderItCannotLookInto) {
  TempFolder folder;
  std::string file = folder.file("a-file");
  std::FILE* stream = std::fopen(file.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  char path[256];
  EXPECT_FALSE(findFreeScreenshotPath(file.c_str(), path, sizeof path));
}

}  // namespace
