/*
 * Runs the whole program against a scripted window system and a recording application, with no
 * real display. A test sets a script on the application's frame callback; the script queues native
 * events, the shell receives them at its next message pump and turns them into application calls,
 * window changes and saved values. After run() returns, the test compares the call log, the
 * scripted system's windows and warps, the shell's globals and the registry file. Anything the
 * program reads at its start, such as seeded registry values, must be in place before run().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "platform/win32/scripted_window_system.h"
#include "support/file_contents.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "support/windowed_rectangle_values.h"
#include "platform/win32/windows.h"
#include "lifecycle_recording_application.h"
#include "shell/shell.h"

namespace {

using win32::ScriptedWindowSystem;
using Calls = std::vector<std::string>;

// The calls of one complete frame, in the order the shell must make them.
const Calls kFrame = {"processInput", "beginScene", "renderFrame", "drawOverlay", "presentFrame"};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::setWindowSystem(&system);
    makeApplication();
  }
  void TearDown() override {
    // After a normal run the pointer is already null and the delete does nothing. When it does
    // delete, the record is still alive to receive the destructor's entry.
    delete appInstance;  // left by a run that ended before deleting it
    appInstance = nullptr;
    win32::setWindowSystem(nullptr);
  }

  // The shell owns the application once it runs and normally deletes it, so a test that runs the
  // program again needs a new one first, and app must not be used after run().
  void makeApplication() {
    app = new LifecycleRecordingApplication(record);
    appInstance = app;
  }

  // Runs the program; a run that is still going after many frames is closed
  // (and the test then fails on what it expected).
  int run() {
    // The test's script is copied out before onFrame is replaced, and the wrapper calls that copy;
    // calling app->onFrame from inside the wrapper would call itself. Frame 500 asks for an
    // ordinary close, and frame 1000 posts the quit message in case the close had no effect.
    auto scripted = app->onFrame;
    app->onFrame = [this, scripted](LifecycleRecordingApplication& application, int frame) {
      if (scripted) scripted(application, frame);
      if (frame == 500) system.batches.push_back({ScriptedWindowSystem::close()});
      if (frame == 1000) PostQuitMessage(0);
    };
    return runProgram();
  }

  std::string registryFile() const { return config.path() + "/horizon-demo/registry.reg"; }

  // Writes the file header and the key line; the caller supplies complete value lines, each with
  // its own newline. The folder is made first because the program has not run yet to create it.
  void seedRegistry(const std::string& values) {
    std::filesystem::create_directories(config.path() + "/horizon-demo");
    writeWholeFile(registryFile(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n" + values);
  }

  // Script for the frame loop: events delivered at the next message pump.
  void deliver(const std::vector<win32::NativeEvent>& events) { system.batches.push_back(events); }

  // The order of these members matters: the folder must exist before configHome takes its path,
  // and members are destroyed in reverse, so the folder outlives the variable that points to it.
  TempFolder config;
  ScopedEnvironment configHome{"XDG_CONFIG_HOME", config.path()};
  ScriptedWindowSystem system;
  ApplicationRecord record;
  LifecycleRecordingApplication* app = nullptr;
};

// Joins part lists so that an expected log can repeat kFrame between the start and end calls.
Calls concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ShellTest, LifecycleRunsInOrderAndSavesTheConfiguration) {
  app->onFrame = [this](LifecycleRecordingApplication&, int frame) {
    // Queued at the end of frame 2, so the shell sees it before a third frame starts and the log
    // holds exactly two.
    if (frame == 2) deliver({ScriptedWindowSystem::close()});
  };
  EXPECT_EQ(run(), 0);
  // The end mirrors the start: resources go before the device, the device before shutdown, and the
  // application is deleted last.
  EXPECT_EQ(record.calls,
            concat({{"initialize", "resetView", "buildMenus", "onResize", "createDevice", "loadResources"},
                    kFrame,
                    kFrame,
                    {"unloadResources", "destroyDevice", "shutdown", "destructor"}}));
  EXPECT_EQ(appInstance, nullptr);
  ASSERT_EQ(record.resizes.size(), 1u);
  EXPECT_EQ(record.resizes[0], std::make_pair(800, 600)) << "the default windowed rectangle";

  ASSERT_EQ(system.windows.size(), 1u);
  const auto& window = system.windows[0];
  EXPECT_EQ(window.title, "800x600");
  EXPECT_FALSE(window.popup);
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(window.alive);
  // Hexadecimal 320 is 800, the right edge of the default rectangle.
  EXPECT_NE(readWholeFile(registryFile()).find("\"WindowedRight\"=dword:00000320"), std::string::npos);

  ASSERT_EQ(record.frameTimes.size(), 2u);
  EXPECT_GT(record.frameTimes[0], 0.0f);
  // The elapsed time already includes the current frame's own time when the frame is drawn, so the
  // second value is the sum of both.
  EXPECT_EQ(record.elapsedAtFrame[1], record.frameTimes[0] + record.frameTimes[1]);
}

TEST_F(ShellTest, FailedDeviceOrResourcesShowTheWholeLogAndEndWithAFailureStatus) {
  // A device that said why in a box of its own and logged nothing: no
  // second, empty box.
  app->deviceFailure = "";
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(system.messageBoxes.empty());

  // The record is cleared in place, since the application writes to this very object; the previous
  // application was deleted by its run, so a new one is made.
  record = ApplicationRecord();
  makeApplication();
  app->deviceFailure = "No device";
  EXPECT_EQ(run(), 1);
  // A failed createDevice is not followed by destroyDevice, but shutdown still runs because
  // initialize had succeeded.
  EXPECT_EQ(record.calls, (Calls{"initialize", "resetView", "buildMenus", "onResize", "createDevice", "shutdown",
                                 "destructor"}));

  record = ApplicationRecord();
  makeApplication();
  app->resourceFailure = "Missing file\r\n\r\nsecond";
  EXPECT_EQ(run(), 1);
  // Only the steps that succeeded are undone: the device is destroyed, while unloadResources is
  // not called for resources that failed to load.
  EXPECT_EQ(record.calls, (Calls{"initialize", "resetView", "buildMenus", "onResize", "createDevice",
                                 "loadResources", "destroyDevice", "shutdown", "destructor"}));

  // Three failed runs but two boxes, since the first run had no text to show.
  ASSERT_EQ(system.messageBoxes.size(), 2u);
  EXPECT_EQ(system.messageBoxes[0].caption, "Error");
  EXPECT_TRUE(system.messageBoxes[0].error);
  EXPECT_EQ(system.messageBoxes[0].text, "No device\n");
  // Line breaks are normalised and the blank line is dropped: "Missing file\r\n\r\nsecond" comes
  // out as two lines, each ending in a plain line feed.
  EXPECT_EQ(system.messageBoxes[1].text, "No device\nMissing file\nsecond\n") << "the log is never cleared";
  EXPECT_TRUE(std::filesystem::exists(registryFile())) << "the configuration is still saved";
}

TEST_F(ShellTest, FullscreenSwitchRestartsTheWindowAndKeepsTheApplication) {
  // The edges are 10, 20, 810 and 628, so the first window opens 800 wide.
  seedRegistry(
      "\"WindowedLeft\"=dword:0000000a\n\"WindowedTop\"=dword:00000014\n"
      "\"WindowedRight\"=dword:0000032a\n\"WindowedBottom\"=dword:00000274\n");
  system.modes = {{800, 600, 32, 60}, {1024, 768, 32, 85}};
  int switches = 0;
  app->onFrame = [&](LifecycleRecordingApplication& application, int frame) {
    // Later steps go by the number of windows made, not by the frame number, so they do not depend
    // on how many frames a restart takes.
    std::size_t windowsMade = system.windows.size();
    if (frame == 1) {
      application.setPosition(Vector3{1, 2, 3});
      // The move comes before Alt+Enter in the same batch, so (30, 40) must already be remembered
      // when the window is torn down.
      deliver({ScriptedWindowSystem::moved(30, 40), ScriptedWindowSystem::key(VK_RETURN, true, true)});
    } else if (windowsMade == 2 && switches == 0) {
      switches = 1;
      EXPECT_TRUE(fullscreen);
      EXPECT_TRUE(system.windows[1].fullscreen);
      EXPECT_EQ(application.position.y, 2.0f) << "the camera survives the restart";
      deliver({ScriptedWindowSystem::key(VK_RETURN, true, true)});
    } else if (windowsMade == 3 && switches == 1) {
      switches = 2;
      deliver({ScriptedWindowSystem::close()});
    }
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(record.count("createDevice"), 3);
  EXPECT_EQ(record.count("loadResources"), 3);
  // Three windows mean three devices, each created, filled and destroyed, while the application
  // itself is initialised and deleted only once.
  EXPECT_EQ(record.count("destroyDevice"), 3);
  EXPECT_EQ(record.count("initialize"), 1);
  EXPECT_EQ(record.count("buildMenus"), 1);
  EXPECT_EQ(record.count("destructor"), 1);
  for (Application* seen : record.instances) EXPECT_EQ(seen, record.instances.front());
  // Strictly rising times across both switches show that a restart does not set the clock back.
  for (std::size_t i = 1; i < record.elapsedAtFrame.size(); ++i) {
    EXPECT_GT(record.elapsedAtFrame[i], record.elapsedAtFrame[i - 1]) << "frame " << i;
  }

  ASSERT_EQ(system.windows.size(), 3u);
  EXPECT_EQ(system.windows[0].width, 800);
  EXPECT_TRUE(system.windows[1].popup);
  EXPECT_EQ(system.windows[1].width, 1024);
  EXPECT_FALSE(system.windows[2].popup);
  EXPECT_EQ(system.windows[2].x, 30) << "the last windowed rectangle, not the fullscreen one";
  EXPECT_EQ(system.windows[2].y, 40);
  EXPECT_EQ(system.windows[2].width, 800);
  // The new left edge plus the kept width: 30 + 800.
  EXPECT_EQ(windowedRight, 830);
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(system.cursorChanges, (std::vector<bool>{false, true}));
  ASSERT_FALSE(system.warps.empty());
  // Half of 1024 x 768.
  EXPECT_EQ(system.warps.front(), std::make_pair(512, 384)) << "the fullscreen window's centre";
}

TEST_F(ShellTest, WindowProcedureTurnsMessagesIntoApplicationCalls) {
  app->onFrame = [&](LifecycleRecordingApplication&, int frame) {
    if (frame == 1) {
      // The whole batch reaches the shell between frames 1 and 2, in this order, so the mouse
      // events are handled after the move and the resize and use the new centre.
      deliver({ScriptedWindowSystem::moved(50, 60), ScriptedWindowSystem::resized(640, 480),
               ScriptedWindowSystem::key('X', true, true), ScriptedWindowSystem::key('X', false),
               ScriptedWindowSystem::key(VK_F4, true, true), ScriptedWindowSystem::key('W', true),
               ScriptedWindowSystem::key('W', false), ScriptedWindowSystem::button(0, true, 5, 5),
               ScriptedWindowSystem::button(0, false), ScriptedWindowSystem::button(1, true),
               ScriptedWindowSystem::button(1, false), ScriptedWindowSystem::mouseMove(70, 80)});
    } else if (frame == 3) {
      deliver({ScriptedWindowSystem::close()});
    }
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(record.resizes, (std::vector<std::pair<int, int>>{{800, 600}, {640, 480}}))
      << "a move alone does not resize";
  EXPECT_EQ(system.windows[0].title, "640x480");
  EXPECT_EQ(windowedLeft, 50);
  EXPECT_EQ(windowedTop, 60);
  // The edges follow from the new corner and size: 50 + 640 = 690 and 60 + 480 = 540. The centre
  // is 50 + 320 = 370 and 60 + 240 = 300.
  EXPECT_EQ(windowedRight, 690);
  EXPECT_EQ(windowedBottom, 540);
  EXPECT_EQ(windowCenterX, 370);
  EXPECT_EQ(windowCenterY, 300);
  EXPECT_EQ(record.count("createDevice"), 1) << "Alt with other keys switches nothing";
  EXPECT_EQ(record.frames, 3) << "Alt+F4 does not close";
  EXPECT_FALSE(fullscreen);

  Calls input;
  for (const std::string& call : record.calls) {
    // rfind with position 0 matches only at the start of the string, which picks out the key and
    // button entries.
    if (call.rfind("key", 0) == 0 || call.rfind("button", 0) == 0) input.push_back(call);
  }
  // 'X' is 88 and 'W' is 87. A key pressed with Alt held is not passed on as a key press, so X
  // shows only its release, which came without Alt, and Alt+F4 leaves no entry.
  EXPECT_EQ(input, (Calls{"keyUp 88", "keyDown 87", "keyUp 87", "buttonDown 0", "buttonUp 0", "buttonDown 1",
                          "buttonUp 1"}));
  EXPECT_TRUE(mouseCaptured) << "a left click captures the mouse";
  // The click centres the cursor, and so does the first captured move.
  EXPECT_EQ(system.warps, (std::vector<std::pair<int, int>>{{370, 300}, {370, 300}}));
  EXPECT_EQ(system.cursorChanges, (std::vector<bool>{false}));
}

TEST_F(ShellTest, AWindowManagersFrameDoesNotShiftTheSavedRectangle) {
  // The system now reports the client area 4 to the right of and 20 below the window's own corner.
  // The shell must take that off again: 4 - 4 = 0 and 20 - 20 = 0. Otherwise the saved rectangle
  // would creep by the frame's size with every start.
  system.frameLeft = 4;
  system.frameTop = 20;
  app->onFrame = [this](LifecycleRecordingApplication&, int frame) {
    // The window manager reports where the client area ended up.
    if (frame == 1) deliver({ScriptedWindowSystem::moved(4, 20)});
    if (frame == 2) deliver({ScriptedWindowSystem::close()});
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(windowedLeft, 0);
  EXPECT_EQ(windowedTop, 0);
  EXPECT_EQ(windowedRight, 800);
  EXPECT_EQ(windowedBottom, 600);
}

TEST_F(ShellTest, AMinimisedOrUnmappedWindowWaitsInsteadOfDrawing) {
  bool hidden = false;
  int framesWhileHidden = 0;
  app->onFrame = [&](LifecycleRecordingApplication&, int frame) {
    // Checked before the flag is set below, so frame 2 itself is not counted; any frame presented
    // before the window is shown again would be.
    if (hidden) framesWhileHidden++;
    if (frame == 2) {
      deliver({ScriptedWindowSystem::hidden(true)});
      hidden = true;
      // Shown again only after the loop has waited three times.
      system.onPoll = [&](ScriptedWindowSystem& native, std::vector<win32::NativeEvent>& events) {
        if (hidden && native.waits >= 3) {
          events.push_back(ScriptedWindowSystem::hidden(false));
          hidden = false;
        }
      };
    }
    // Reached only if drawing resumes after the window is shown again.
    if (frame == 4) deliver({ScriptedWindowSystem::close()});
  };
  EXPECT_EQ(run(), 0);
  EXPECT_GE(system.waits, 3);
  EXPECT_EQ(framesWhileHidden, 0);
}

// The scripted screen is 1600 x 1200.
struct RectangleCase {
  const char* what;
  // Edges as saved, not sizes: the width is right minus left and may be negative.
  int left, top, right, bottom;
  int x, y, width, height;  // the window opened
};

// GoogleTest finds this function by the argument's type and prints the case's description instead
// of its raw bytes.
void PrintTo(const RectangleCase& c, std::ostream* out) { *out << c.what; }

// Keeps the whole shell fixture, so each rectangle gets a fresh folder, window system and
// application.
class SavedRectangle : public ShellTest, public testing::WithParamInterface<RectangleCase> {};

// The size is settled first, then the position. Width and height are cut to the screen, and a
// negative width becomes 320. The corner is then moved just far enough for the whole window to be
// visible, so for an 800 x 600 window x lies between 0 and 1600 - 800 = 800, and y between 0 and
// 1200 - 600 = 600.
TEST_P(SavedRectangle, IsFittedToTheScreen) {
  const RectangleCase& c = GetParam();
  const std::string values = windowedRectangleValues(c.left, c.top, c.right, c.bottom);
  seedRegistry(values);
  app->onFrame = [this](LifecycleRecordingApplication&, int) { deliver({ScriptedWindowSystem::close()}); };
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(system.windows.size(), 1u);
  EXPECT_EQ(system.windows[0].x, c.x);
  EXPECT_EQ(system.windows[0].y, c.y);
  EXPECT_EQ(system.windows[0].width, c.width);
  EXPECT_EQ(system.windows[0].height, c.height);
}

// In the "negative width" case 50 - 100 = -50 becomes 320, while the height of 300 is kept. In the
// last case the width is 0x6000 - 0x5000 = 4096, which is cut to 1600 and leaves 0 as the only
// possible x.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedRectangle,
    testing::Values(RectangleCase{"far too wide", 0, 0, 17000, 600, 0, 0, 1600, 600},
                    RectangleCase{"negative width", 100, 100, 50, 400, 100, 100, 320, 300},
                    RectangleCase{"off the screen", 3000, 3000, 3800, 3600, 800, 600, 800, 600},
                    RectangleCase{"largest there is", -5, -5, 32762, 32762, 0, 0, 1600, 1200},
                    RectangleCase{"partly off to the left", -300, 50, 500, 650, 0, 50, 800, 600},
                    RectangleCase{"partly off the bottom right", 1000, 900, 1800, 1500, 800, 600, 800, 600},
                    RectangleCase{"wider than the screen, far right", 0x5000, 0, 0x6000, 600, 0, 0, 1600, 600}));

TEST_F(ShellTest, ASavedRectangleTheSystemRefusesOpensTheDefaultOne) {
  seedRegistry("\"WindowedRight\"=dword:000004b0\n\"WindowedBottom\"=dword:00000258\n");  // 1200 x 600
  // The saved width of 1200 is refused and the default of 800 is accepted. 1200 also fits the 1600
  // wide screen, so fitting alone would not have changed it.
  system.refuseWidthsAbove = 1000;
  app->onFrame = [this](LifecycleRecordingApplication&, int) { deliver({ScriptedWindowSystem::close()}); };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Window is too large."), std::string::npos) << said;
  ASSERT_EQ(system.windows.size(), 1u);
  EXPECT_EQ(system.windows[0].width, 800);
  EXPECT_EQ(system.windows[0].height, 600);
  // The default rectangle replaces the refused one in the file, so the next start does not run
  // into the same refusal.
  EXPECT_NE(readWholeFile(registryFile()).find("\"WindowedRight\"=dword:00000320"), std::string::npos);
}

// With the mouse captured, the window moves: the pointer is warped to the
// new centre, and the echo of the warp to the old one, arriving late, must
// not turn the camera.
TEST_F(ShellTest, ALateEchoOfAWarpToTheOldCentreTurnsNothing) {
  // Starts away from zero, so the zeros expected at the end can only come from the copy made in
  // frame 4.
  Vector3 angles = {1.0f, 1.0f, 1.0f};
  app->onFrame = [&](LifecycleRecordingApplication& application, int frame) {
    // The click captures the mouse and warps the pointer to the first centre, (400, 300).
    if (frame == 1)
      deliver({ScriptedWindowSystem::button(0, true, 5, 5), ScriptedWindowSystem::button(0, false)});
    // The window is still 800 x 600, so its centre moves to 100 + 400 = 500 and 50 + 300 = 350.
    if (frame == 2) deliver({ScriptedWindowSystem::moved(100, 50)});
    // Client coordinates of the moved window: the old centre (400, 300),
    // then the new one (500, 350).
    if (frame == 3)
      deliver({ScriptedWindowSystem::mouseMove(300, 250), ScriptedWindowSystem::mouseMove(400, 300)});
    if (frame == 4) {
      angles = application.angles;
      deliver({ScriptedWindowSystem::close()});
    }
  };
  EXPECT_EQ(run(), 0);
  ASSERT_GE(system.warps.size(), 2u);
  EXPECT_EQ(system.warps[0], std::make_pair(400, 300)) << "the capture's";
  EXPECT_EQ(system.warps[1], std::make_pair(500, 350)) << "the move's";
  EXPECT_FLOAT_EQ(angles.x, 0.0f);
  EXPECT_FLOAT_EQ(angles.y, 0.0f);
}

TEST_F(ShellTest, ASizeTheDeviceCannotHoldPutsTheWindowBackAndSaysSo) {
  // Between the two sizes sent below, so the first is accepted and the second refused.
  app->largestSize = 16384;
  app->onFrame = [this](LifecycleRecordingApplication&, int frame) {
    if (frame == 1) deliver({ScriptedWindowSystem::resized(640, 480)});
    if (frame == 2) deliver({ScriptedWindowSystem::resized(32767, 32767)});
    // Leaves a full frame after the refused size, in which the program must still be drawing.
    if (frame == 4) deliver({ScriptedWindowSystem::close()});
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(
                "The window cannot be 32767 x 32767 pixels: the graphics device cannot hold a picture that "
                "large; it goes back to 640 x 480."),
            std::string::npos)
      << said;
  // The refused size is offered to the application once; the last entry is the size the window
  // went back to, which the application has to be told as well.
  EXPECT_EQ(record.resizes,
            (std::vector<std::pair<int, int>>{{800, 600}, {640, 480}, {32767, 32767}, {640, 480}}));
  ASSERT_EQ(system.placements.size(), 1u);
  EXPECT_EQ(system.placements[0].width, 640);
  EXPECT_EQ(system.placements[0].height, 480);
  EXPECT_EQ(system.placements[0].x, system.windows[0].x) << "the window stays where it is";
  EXPECT_EQ(system.windows[0].title, "640x480");
  EXPECT_EQ(record.frames, 4) << "the program goes on";
  // The size saved is the one the window went back to.
  std::string saved = readWholeFile(registryFile());
  // The right edge is built from the window's actual left edge, as eight lower-case hexadecimal
  // digits, the form the registry file uses.
  char right[64];
  std::snprintf(right, sizeof right, "\"WindowedRight\"=dword:%08x", system.windows[0].x + 640);
  EXPECT_NE(saved.find(right), std::string::npos) << saved;
}

TEST_F(ShellTest, RefusedFullscreenModeFallsBackToAWindowAndIsSavedCleared) {
  // Fullscreen is asked for by the saved configuration alone; the script only closes the window.
  // The refusal must give one message box and one ordinary window, and the flag is saved as 0 so
  // the next start does not try again.
  seedRegistry("\"Fullscreen\"=dword:00000001\n");
  app->onFrame = [this](LifecycleRecordingApplication&, int) { deliver({ScriptedWindowSystem::close()}); };
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(system.messageBoxes.size(), 1u);
  EXPECT_EQ(system.messageBoxes[0].text, "Could not set display mode");
  ASSERT_EQ(system.windows.size(), 1u);
  EXPECT_FALSE(system.windows[0].popup);
  EXPECT_NE(readWholeFile(registryFile()).find("\"Fullscreen\"=dword:00000000"), std::string::npos);
}

TEST_F(ShellTest, NoWindowIsReportedAndEndsWithAFailureStatus) {
  system.refuseWindowsWith = "no display";
  testing::internal::CaptureStderr();
  // Unlike a failed device, a missing window is checked on the error stream rather than in a
  // message box.
  EXPECT_EQ(run(), 1);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Could not create the window: no display"), std::string::npos) << said;
  // Without a window there is no size to report and no device to create, so the log goes from
  // buildMenus straight to shutdown, which is still owed after a successful initialize.
  EXPECT_EQ(record.calls, (Calls{"initialize", "resetView", "buildMenus", "shutdown", "destructor"}));
}

TEST_F(ShellTest, FailedInitializeEndsAtOnceWithoutSaving) {
  app->initializeResult = false;
  EXPECT_EQ(run(), 1);
  // Neither shutdown nor the destructor runs here, so the application is still there for TearDown
  // to delete.
  EXPECT_EQ(record.calls, (Calls{"initialize"}));
  EXPECT_TRUE(system.windows.empty());
  EXPECT_FALSE(std::filesystem::exists(registryFile()));
}

}  // namespace
