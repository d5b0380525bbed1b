// The real demo program, started in a fresh run tree on a private X server
// and driven with real keys and mouse clicks.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/demo_session.h"
#include "support/picture_checks.h"
#include "image/image.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

const char* const kCacheFiles[] = {"hzMap0.dds", "hzMap1.dds", "hzMap2.dds", "nMap.dds"};
const char* const kSettingNames[] = {"MouseSpeed",    "InvertMouse", "ShowFPS",        "WindowedLeft",
                                     "WindowedRight", "WindowedTop", "WindowedBottom", "Fullscreen",
                                     "Width",         "Height",      "RefreshRate"};
const char kNotice[] = "Precomputing:";

// The root menu: the demo's three switches, then the standard entries.
const char kMenuMovingLight[] = "F1 Down Down Return F1";
const char kMenuSelfShadowing[] = "F1 Up Up Return F1";  // from the moving-light entry
// Configure -> Controls -> "Screenshot: ", the framework's last entry (the
// demo's four actions follow it), waiting for its new key.
const char kRebindScreenshot[] = "F1 Down Down Down Down Return Down Return Up Up Up Up Up Return ";

TEST(DemoProgram, FirstStartPrecomputesOnceAndTheSecondReusesTheCaches) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), kNotice), 1) << demo.log();
  // Off a terminal the progress is one line per file, not a fragment per
  // percent.
  for (const char* cache : kCacheFiles) {
    EXPECT_EQ(countOccurrences(demo.log(), std::string("Computing ") + cache), 1) << demo.log();
    EXPECT_EQ(countOccurrences(demo.log(), std::string("Computing ") + cache + " ... done.\n"), 1) << demo.log();
  }
  EXPECT_EQ(countOccurrences(demo.log(), "\r"), 0) << demo.log();
  std::string caches[4];
  for (int i = 0; i < 4; i++) {
    fs::path cache = demo.demoFolder() / kCacheFiles[i];
    ASSERT_TRUE(fs::exists(cache)) << cache;
    caches[i] = readWholeFile(cache);
    EXPECT_GT(caches[i].size(), 128u) << cache;
  }
  ImageBuffer frame;
  ASSERT_TRUE(demo.screenshot(frame)) << "no frame was captured";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);

  std::string settings = demo.settingsText();
  for (const char* name : kSettingNames)
    EXPECT_NE(settings.find(std::string("\"") + name + "\"=dword:"), std::string::npos) << name << "\n"
                                                                                        << settings;

  ASSERT_TRUE(demo.start()) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), kNotice), 1) << "the second start showed the notice again";
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(readWholeFile(demo.demoFolder() / kCacheFiles[i]), caches[i]) << kCacheFiles[i];
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(DemoProgram, ScreenshotShowsSkyAboveTheLitCastle) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  ImageBuffer shot;
  ASSERT_TRUE(demo.screenshot(shot)) << demo.log();
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);
  EXPECT_EQ(shot.format, FORMAT_RGB8);

  RegionColor sky = meanColor(shot, 0.1, 0.02, 0.9, 0.12);
  EXPECT_GT(sky.blue, sky.red + 10) << "the sky is not blue";
  EXPECT_GT(sky.luminance(), 60);
  RegionColor castle = meanColor(shot, 0.1, 0.3, 0.9, 0.6);
  EXPECT_GT(castle.luminance(), 25) << "the castle is not lit";
  RegionColor floor = meanColor(shot, 0.0, 0.85, 1.0, 1.0);
  EXPECT_GT(floor.luminance(), 8) << "the floor is black";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// XDG_DESKTOP_DIR names a folder that is not there: the screenshot goes to
// the home folder, and the program says where.
TEST(DemoProgram, AScreenshotOutsideAMissingDesktopSaysWhereItWent) {
  DemoSession demo;
  DemoLaunch how;
  fs::path missing = demo.rootFolder() / "no-such-desktop";
  how.environment = {{"XDG_DESKTOP_DIR", missing.string()}};
  ASSERT_TRUE(demo.start(how)) << demo.log();
  demo.keys("F9");
  fs::path shot = demo.rootFolder() / "Screenshot00.png";  // the session's home
  EXPECT_TRUE(waitUntil([&] { return fs::exists(shot); }, DemoSession::kFrameDeadline)) << demo.log();
  demo.keys("F9");
  EXPECT_TRUE(waitUntil([&] { return fs::exists(demo.rootFolder() / "Screenshot01.png"); },
                        DemoSession::kFrameDeadline));
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
  EXPECT_EQ(countOccurrences(demo.log(), "The desktop folder " + missing.string() +
                                             " does not exist; screenshots are saved in " +
                                             demo.rootFolder().string() + " (this one as " + shot.string() +
                                             ")\n"),
            1)
      << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "The desktop folder"), 1) << "said once\n" << demo.log();
}

TEST(DemoProgram, MenuOptionsChangeTheNextFrames) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(kMenuMovingLight);  // hold the light still
  demo.settle();
  ImageBuffer before, again, after;
  ASSERT_TRUE(demo.screenshot(before));
  demo.settle();
  ASSERT_TRUE(demo.screenshot(again));
  demo.keys(kMenuSelfShadowing);
  demo.settle();
  ASSERT_TRUE(demo.screenshot(after));

  // With the light and camera still the lit scene holds; only the sky drifts.
  double unchanged = meanDifference(before, again, 0, 0.5, 1, 1);
  double changed = meanDifference(before, after, 0, 0.5, 1, 1);
  EXPECT_LT(unchanged, 0.5);
  EXPECT_GT(changed, unchanged + 0.3) << "switching self-shadowing off changed nothing";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(DemoProgram, RebindingTheScreenshotKey) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(std::string(kRebindScreenshot) + "F8 Escape Escape Escape");
  demo.settle();
  ImageBuffer shot;
  EXPECT_FALSE(demo.screenshot(shot, "F9")) << "the old key still takes screenshots";
  EXPECT_TRUE(demo.screenshot(shot, "F8")) << "the new key takes none";
  EXPECT_TRUE(fs::exists(demo.screenshotPath(0)));
  EXPECT_FALSE(fs::exists(demo.screenshotPath(1)));
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// Every key a keyboard delivers can be bound, beyond letters, digits and
// the function keys; each is bound here to the screenshot and pressed.
class RebindingToKey : public testing::TestWithParam<const char*> {};

TEST_P(RebindingToKey, TakesTheScreenshot) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(std::string(kRebindScreenshot) + GetParam() + " Escape Escape Escape");
  demo.settle();
  ImageBuffer shot;
  EXPECT_TRUE(demo.screenshot(shot, GetParam())) << GetParam() << " was not bound";
  EXPECT_FALSE(demo.screenshot(shot, "F9")) << "F9 is still bound";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, RebindingToKey,
                         testing::Values("Prior", "Next", "semicolon", "minus", "bracketleft", "apostrophe",
                                         "Print", "Pause", "Menu", "Caps_Lock", "Num_Lock", "Scroll_Lock",
                                         "KP_Home", "KP_Begin", "KP_Insert"));

// The console's history, the frame-rate counter and the pass timings share
// the top left: a full history stops below the other two. The band beside
// them (right of the timings' text) shows the scene whether the console is
// open or not.
TEST(DemoProgram, ConsoleHistoryStopsBelowTheCounterAndTimings) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(kMenuMovingLight);  // hold the light still
  demo.keys("F4");
  demo.keys("Tab");
  for (int i = 0; i < 10; i++) {  // twenty long lines, more than fit
    demo.type("abcdefghijklmnopqrstuvwxyz0123456789");
    demo.keys("Return");
  }
  demo.settle();
  ImageBuffer open, closed;
  ASSERT_TRUE(demo.windowPicture(open)) << demo.log();
  demo.keys("Tab");
  demo.settle();
  ASSERT_TRUE(demo.windowPicture(closed)) << demo.log();
  // White text shows as pixels near white that the scene does not have
  // there. The counter and six timing lines reach 0.33 of the height.
  auto textShare = [&](double top, double bottom) {
    return brightFraction(open, 0.5, top, 0.95, bottom, 230) -
           brightFraction(closed, 0.5, top, 0.95, bottom, 230);
  };
  EXPECT_LT(textShare(0.0, 0.33), 0.002) << "history lines drawn over the timings";
  // The history itself is drawn below them.
  EXPECT_GT(textShare(0.36, 0.85), 0.02) << "no history drawn";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// The distance cube's caption has a dark outline: its yellow pixels have
// black ones right beside them, on the bright wall under it too.
TEST(DemoProgram, TheDistanceCubeCaptionIsOutlined) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("F3");  // the previous view from the first: distance_cube, the last
  demo.settle();
  ImageBuffer inset;
  ASSERT_TRUE(demo.screenshot(inset)) << demo.log();
  auto at = [&](int x, int y) { return inset.pixels + (static_cast<size_t>(y) * inset.width + x) * 3; };
  auto yellow = [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] + 40 < p[0]; };
  auto black = [](const unsigned char* p) { return p[0] * 299 + p[1] * 587 + p[2] * 114 < 30 * 1000; };
  // The caption's band: under the cross (0.02 + 3 x 0.12 of the height),
  // across the inset's width at the right.
  int letters = 0, outlined = 0;
  const int top = static_cast<int>(0.38 * inset.height), bottom = static_cast<int>(0.43 * inset.height);
  for (int y = top; y < bottom; y++) {
    for (int x = static_cast<int>(0.6 * inset.width); x + 2 < inset.width; x++) {
      if (!yellow(at(x, y))) continue;
      letters++;
      bool besideBlack = false;
      for (int dy = -2; dy <= 2 && !besideBlack; dy++) {
        for (int dx = -2; dx <= 2 && !besideBlack; dx++) besideBlack = black(at(x + dx, y + dy));
      }
      if (besideBlack) outlined++;
    }
  }
  EXPECT_GT(letters, 50) << "no caption";
  EXPECT_GT(outlined, letters * 6 / 10) << outlined << " of " << letters << " caption pixels beside black";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(DemoProgram, ConsoleAnswersAndCopiesItsHistory) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Tab");
  demo.type("pos");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  EXPECT_EQ(demo.clipboard(), ">pos\r\n800, -310, -800\r\n");
  demo.keys("Escape Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// The console's characters are Latin-1; another program reads the copied
// history as UTF-8.
TEST(DemoProgram, CopiedHistoryIsUtf8) {
  DemoSession demo;
  ASSERT_TRUE(demo.mapKeysym("udiaeresis"));
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Tab");
  demo.type("gr\u00fcn");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  std::string copied = demo.clipboard();
  EXPECT_EQ(copied.rfind(">gr\xC3\xBCn\r\n", 0), 0u) << copied;
  demo.keys("Escape Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(DemoProgram, FullscreenAndBackKeepsTheCamera) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Tab");
  demo.type("setpos 700 -300 -650");
  demo.keys("Return Escape");
  demo.chord("alt", "Return");
  ASSERT_TRUE(demo.waitForNewWindow()) << "exit status " << demo.waitForExit(std::chrono::seconds(1)) << "\n"
                                       << demo.log();
  // The fullscreen frame fills the window that shows it, also where the
  // display cannot switch to the configured mode.
  ImageBuffer fullscreenShot;
  int windowWidth = 0, windowHeight = 0;
  ASSERT_TRUE(demo.screenshot(fullscreenShot));
  ASSERT_TRUE(demo.windowSize(windowWidth, windowHeight));
  EXPECT_EQ(fullscreenShot.width, windowWidth);
  EXPECT_EQ(fullscreenShot.height, windowHeight);
  demo.chord("alt", "Return");
  ASSERT_TRUE(demo.waitForNewWindow()) << "exit status " << demo.waitForExit(std::chrono::seconds(1)) << "\n"
                                       << demo.log();
  demo.keys("Tab");
  demo.type("pos");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  EXPECT_NE(demo.clipboard().find(">pos\r\n700, -300, -650\r\n"), std::string::npos) << demo.clipboard();
  demo.keys("Escape Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
  EXPECT_NE(demo.settingsText().find("\"Fullscreen\"=dword:00000000"), std::string::npos) << demo.settingsText();
}

// The number a dword line of the settings file holds, or -1.
long savedNumber(const std::string& settings, const std::string& name) {
  size_t at = settings.find("\"" + name + "\"=dword:");
  if (at == std::string::npos) return -1;
  return std::stol(settings.substr(at + name.size() + 9, 8), nullptr, 16);
}

// Another program makes the window larger than any back buffer the device
// can hold: the window goes back to its size, the program says why and
// goes on drawing, and the size it saves is the one it went back to.
TEST(DemoProgram, AWindowMadeTooLargeForTheDeviceGoesBackToItsSize) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  int width = 0, height = 0;
  ASSERT_TRUE(demo.windowSize(width, height));
  demo.resizeWindow(32767, 32767);
  int nowWidth = 0, nowHeight = 0;
  EXPECT_TRUE(
      waitUntil([&] { return demo.windowSize(nowWidth, nowHeight) && nowWidth == width && nowHeight == height; },
                DemoSession::kFrameDeadline))
      << nowWidth << " x " << nowHeight << "\n"
      << demo.log();
  EXPECT_TRUE(demo.waitForFrames()) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(),
                             "The window cannot be 32767 x 32767 pixels: the graphics device cannot "
                             "hold a picture that large; it goes back to " +
                                 std::to_string(width) + " x " + std::to_string(height) + "."),
            1)
      << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
  std::string settings = demo.settingsText();
  EXPECT_EQ(savedNumber(settings, "WindowedRight") - savedNumber(settings, "WindowedLeft"), width) << settings;
  EXPECT_EQ(savedNumber(settings, "WindowedBottom") - savedNumber(settings, "WindowedTop"), height) << settings;
}

// A window larger than the 1600 x 1200 screen: the screenshot holds the
// whole frame, also the part past the screen's edges.
TEST(DemoProgram, AScreenshotOfAWindowLargerThanTheScreenHoldsTheWholeFrame) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.resizeWindow(2000, 1500);
  int width = 0, height = 0;
  ASSERT_TRUE(waitUntil([&] { return demo.windowSize(width, height) && width == 2000 && height == 1500; },
                        DemoSession::kFrameDeadline))
      << width << " x " << height;
  demo.settle();
  ImageBuffer shot;
  ASSERT_TRUE(demo.screenshot(shot)) << demo.log();
  ASSERT_EQ(shot.width, 2000);
  ASSERT_EQ(shot.height, 1500);
  // Columns from 1640 and rows from 1275 lie off the screen: the floor.
  RegionColor offScreen = meanColor(shot, 0.82, 0.85, 1.0, 1.0);
  RegionColor onScreen = meanColor(shot, 0.0, 0.85, 0.78, 1.0);
  EXPECT_GT(offScreen.luminance(), 8) << "black past the screen's edge";
  EXPECT_GT(offScreen.luminance(), onScreen.luminance() * 0.3) << "black past the screen's edge";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

TEST(DemoProgram, EscapeReleasesTheMouseThenCloses) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.click();
  demo.keys("Escape");
  demo.settle();
  EXPECT_TRUE(demo.running()) << "the first Escape closed a captured window";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// The demo's own keys and console commands in the real program: the view
// keys and "view NAME" change the surfaces, "view" lists the views, the
// timings key writes its lines under the frame-rate counter.
TEST(DemoProgram, ViewKeysCommandsAndPassTimings) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(kMenuMovingLight);  // hold the light still
  demo.settle();
  ImageBuffer lit, normals, previous, timings, timingsOff;
  ASSERT_TRUE(demo.screenshot(lit));

  demo.keys("Tab");
  demo.type("view normals");
  demo.keys("Return Escape");
  demo.settle();
  ASSERT_TRUE(demo.screenshot(normals));
  RegionColor surfaces = meanColor(normals, 0.0, 0.6, 1.0, 1.0);
  EXPECT_GT(surfaces.blue, surfaces.red + 50) << "the normal maps' colours";
  demo.keys("F3");  // back to lookup
  demo.settle();
  ASSERT_TRUE(demo.screenshot(previous));
  EXPECT_GT(meanDifference(normals, previous, 0.0, 0.6, 1.0, 1.0), 10.0) << "the previous-view key did nothing";
  EXPECT_LT(meanColor(previous, 0.0, 0.6, 1.0, 1.0).blue, 5.0) << "not the lookup view";

  demo.keys("Tab");
  demo.type("view");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  EXPECT_NE(demo.clipboard().find("\r\n* lookup\r\n  normals\r\n"), std::string::npos) << demo.clipboard();
  demo.type("view lit");
  demo.keys("Return Escape F4");
  demo.settle();
  ASSERT_TRUE(demo.screenshot(timings));
  demo.keys("F4");
  demo.settle();
  ASSERT_TRUE(demo.screenshot(timingsOff));
  // White text on the sky under the counter, which drifts only a little.
  EXPECT_GT(meanDifference(timings, timingsOff, 0.0, 0.1, 0.3, 0.33), 3.0) << "no timings under the counter";
  EXPECT_LT(meanDifference(lit, timingsOff, 0.0, 0.5, 1.0, 1.0), 0.5) << "lit again";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

// The self-shadowing modes in the real program: "shadows" lists them with
// the start mode marked, "shadows NAME" and the mode key switch; the first
// use of near_far computes the far-only maps with the precompute notice and
// keeps them in caches of their own beside the full maps'.
TEST(DemoProgram, ShadowModesKeyAndCommand) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys(kMenuMovingLight);  // hold the light still
  demo.settle();
  ImageBuffer near, horizon, nearAgain, nearFar;
  ASSERT_TRUE(demo.screenshot(near));

  demo.keys("Tab");
  demo.type("shadows");
  demo.keys("Return");
  demo.chord("ctrl", "c");
  EXPECT_NE(demo.clipboard().find("\r\n  horizon\r\n* near\r\n  near_far"), std::string::npos)
      << demo.clipboard();
  demo.type("shadows horizon");
  demo.keys("Return Escape");
  demo.settle();
  ASSERT_TRUE(demo.screenshot(horizon));
  EXPECT_GT(meanDifference(near, horizon, 0.0, 0.5, 1.0, 1.0), 0.3) << "the horizon map alone shadows less";

  const std::string notices = kNotice;
  const int noticesBefore = countOccurrences(demo.log(), notices);
  demo.keys("F5");  // horizon -> near
  demo.settle();
  ASSERT_TRUE(demo.screenshot(nearAgain));
  EXPECT_LT(meanDifference(near, nearAgain, 0.0, 0.5, 1.0, 1.0), 0.3) << "near again";
  EXPECT_FALSE(std::filesystem::exists(demo.demoFolder() / "hzFar8_0.dds")) << "made before its mode was used";
  demo.keys("F5");  // near -> near_far
  demo.settle();
  ASSERT_TRUE(demo.screenshot(nearFar));
  EXPECT_EQ(countOccurrences(demo.log(), notices), noticesBefore + 1) << demo.log();
  EXPECT_NE(demo.log().find("Computing hzFar8_2.dds"), std::string::npos) << demo.log();
  for (const char* cache : {"hzFar8_0.dds", "hzFar8_1.dds", "hzFar8_2.dds", "hzMap0.dds"})
    EXPECT_TRUE(std::filesystem::exists(demo.demoFolder() / cache)) << cache;
  EXPECT_GT(meanDifference(near, nearFar, 0.0, 0.5, 1.0, 1.0), 0.05) << "the far-only maps are used";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0);
}

}  // namespace
