// The real program where it cannot run, and with its command line: a clear
// message and a failure status instead of an invisible run, a second empty
// box or a success; --help; a start from another folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/demo_session.h"
#include "support/windowed_rectangle_values.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One environment in which no display can be reached. The name becomes the end of the test's name,
// so it must be unique within the suite and hold only letters, digits and underscores.
struct NoDisplayCase {
  const char* name;
  Environment environment;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, FailsSayingWhichVariableToSet) {
  DemoSession demo;
  DemoLaunch how;
  how.environment = GetParam().environment;
  // Added to both cases, because SDL_VIDEODRIVER makes SDL use the driver it names, and the
  // outcome would then depend on the shell that runs the tests.
  how.environment.push_back({"SDL_VIDEODRIVER", std::nullopt});
  ASSERT_TRUE(demo.launch(how));
  EXPECT_EQ(demo.waitForExit(), 1) << "the program runs without a display\n" << demo.log();
  std::string log = demo.log();
  EXPECT_NE(log.find("Could not create the window: "), std::string::npos) << log;
  EXPECT_NE(log.find("Set DISPLAY"), std::string::npos) << log;
  EXPECT_NE(log.find("WAYLAND_DISPLAY"), std::string::npos) << log;
}

// The lambda ends each test's name with the case's name, as in
// Environments/NoDisplay.FailsSayingWhichVariableToSet/NoVariables; GoogleTest would otherwise
// number the cases.
INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplay,
    testing::Values(NoDisplayCase{"NoVariables", {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
                    NoDisplayCase{"WaylandWithoutCompositor",
                                  {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "no-such-compositor"}}}),
    [](const testing::TestParamInfo<NoDisplayCase>& tested) { return std::string(tested.param.name); });

// DISPLAY set, but no server answers there: the message names that
// display, and nothing tries a Wayland compositor nobody named.
TEST(DeadDisplay, IsNamedAndNoCompositorIsTried) {
  DemoSession demo;
  DemoLaunch how;
  how.environment = {{"DISPLAY", std::string(":4242")},
                     {"WAYLAND_DISPLAY", std::nullopt},
                     {"XDG_RUNTIME_DIR", std::nullopt},
                     {"SDL_VIDEODRIVER", std::nullopt}};
  ASSERT_TRUE(demo.launch(how));
  EXPECT_EQ(demo.waitForExit(), 1) << demo.log();
  std::string log = demo.log();
  EXPECT_NE(log.find("Could not create the window: the X display \":4242\" (DISPLAY) could not be opened"),
            std::string::npos)
      << log;
  // DISPLAY is set here, so advice to set it would mislead. XDG_RUNTIME_DIR is what the Wayland
  // client library complains about when it is unset, so its name in the log would betray an
  // attempt to connect.
  EXPECT_EQ(log.find("Set DISPLAY"), std::string::npos) << log;
  EXPECT_EQ(log.find("XDG_RUNTIME_DIR"), std::string::npos) << log;
}

struct DriverCase {
  const char* name;
  const char* variable;
  const char* value;
  const char* offered;  // what the message says the driver has
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.variable << "=" << c.value; }

class OldOpenGl : public testing::TestWithParam<DriverCase> {};

TEST_P(OldOpenGl, OneBoxSaysWhatIsMissingAndTheStatusIsAFailure) {
  const DriverCase& c = GetParam();
  DemoSession demo;
  DemoLaunch how;
  how.environment = {{c.variable, std::string(c.value)}};
  ASSERT_TRUE(demo.launch(how));
  EXPECT_EQ(demo.waitForExit(), 1) << demo.log();
  std::string log = demo.log();
  EXPECT_EQ(countOccurrences(log, "Error:"), 1) << "one box, never an empty second one\n" << log;
  // The text is matched up to the end of offered and may go on after it: "3.3" also accepts a
  // longer description, while the Softpipe case pins the profile and the driver's name too.
  EXPECT_NE(log.find("Error: This demo needs OpenGL 4.5 core; the driver offers " + std::string(c.offered)),
            std::string::npos)
      << log;
}

// Both variables are read by Mesa: the first changes the version it reports, the second picks the
// Gallium driver. With another OpenGL implementation they would have no effect, so these cases
// need Mesa.
INSTANTIATE_TEST_SUITE_P(
    Drivers, OldOpenGl,
    testing::Values(DriverCase{"VersionOverride", "MESA_GL_VERSION_OVERRIDE", "3.3", "3.3"},
                    DriverCase{"Softpipe", "GALLIUM_DRIVER", "softpipe", "3.3 core (softpipe)"}),
    [](const testing::TestParamInfo<DriverCase>& tested) { return std::string(tested.param.name); });

TEST(CommandLine, HelpTellsWhatTheProgramIsItsKeysAndItsFiles) {
  for (const char* option : {"--help", "-h"}) {
    DemoSession demo;
    DemoLaunch how;
    how.arguments = {option};
    ASSERT_TRUE(demo.launch(how));
    EXPECT_EQ(demo.waitForExit(), 0) << option << "\n" << demo.log();
    std::string help = demo.log();
    // The folders are taken from the session, so the help has to name the ones this run uses. The
    // spaces after F2 are part of the match and tie the test to the column layout.
    for (const std::string& part :
         {std::string("horizon maps"), std::string("Controls:"), std::string("Alt+Enter"),
          std::string("F2                   next view"), std::string("hzMap0.dds"),
          std::string("Screenshot00.png"), demo.desktopFolder().string(),
          (demo.configFolder() / "horizon-demo" / "registry.reg").string()}) {
      EXPECT_NE(help.find(part), std::string::npos) << option << " does not mention " << part << ":\n" << help;
    }
  }
}

TEST(CommandLine, AnyOtherArgumentIsNamedWithTheHintWhereverHelpStands) {
  // The unknown argument stands alone, after a help option and before one, so neither reading
  // order may let help win.
  const std::vector<std::vector<std::string>> commandLines = {
      {"--fullscreen"}, {"--help", "--fullscreen"}, {"--fullscreen", "--help"}, {"-h", "--fullscreen"}};
  for (const std::vector<std::string>& arguments : commandLines) {
    DemoSession demo;
    DemoLaunch how;
    how.arguments = arguments;
    ASSERT_TRUE(demo.launch(how));
    EXPECT_EQ(demo.waitForExit(), 2) << arguments[0] << "\n" << demo.log();
    std::string said = demo.log();
    // A single newline means the message is one line, so the help text was not printed along with
    // it.
    EXPECT_EQ(countOccurrences(said, "\n"), 1) << said;
    EXPECT_NE(said.find("\"--fullscreen\""), std::string::npos) << said;
    EXPECT_NE(said.find("--help"), std::string::npos) << said;
  }
}

TEST(StartFolder, FromAnotherFolderTheProgramRunsWhereItsDataIs) {
  DemoSession demo;
  DemoLaunch how;
  how.workingFolder = demo.rootFolder();  // holds none of the data
  how.program = "run/Demo/Demo";
  ASSERT_TRUE(demo.start(how)) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "starting in " + demo.demoFolder().string()), 1) << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "Error:"), 0) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();

  // Where the working folder has the data, nothing changes.
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
  // The log still holds the first run's text, so a count of one means that the second start added
  // no such line.
  EXPECT_EQ(countOccurrences(demo.log(), "starting in"), 1) << demo.log();
}

// A saved window that no longer fits the 1600 x 1200 screen of the test's
// X server opens wholly on it, cut to the screen where it is larger.
struct PlacementCase {
  const char* name;
  int left, top, right, bottom;
  int x, y, width, height;  // where it opens
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class SavedWindow : public testing::TestWithParam<PlacementCase> {};

TEST_P(SavedWindow, OpensWhollyOnTheScreen) {
  const PlacementCase& c = GetParam();
  DemoSession demo;
  // An ofstream creates no folders, and a failed open would go unnoticed here, leaving the program
  // to start without the saved rectangle.
  std::filesystem::create_directories(demo.configFolder() / "horizon-demo");
  const std::string values = windowedRectangleValues(c.left, c.top, c.right, c.bottom);
  // The temporary stream closes at the end of this statement, so the file is completely written
  // before the program starts.
  std::ofstream(demo.configFolder() / "horizon-demo" / "registry.reg")
      << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n"
      << values;
  ASSERT_TRUE(demo.start()) << demo.log();
  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(demo.windowPosition(x, y));
  ASSERT_TRUE(demo.windowSize(width, height));
  EXPECT_EQ(x, c.x);
  EXPECT_EQ(y, c.y);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
}

// The first case is 2600 - 1800 = 800 wide and 1500 - 900 = 600 high, so it moves back to x = 1600
// - 800 = 800 and y = 1200 - 600 = 600. The second is 0x1000 = 4096 wide, is cut to 1600 and so
// can only start at x = 0. The third keeps its 800 x 600 and moves to the corner.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, SavedWindow,
    testing::Values(PlacementCase{"OffTheBottomRightCorner", 1800, 900, 2600, 1500, 800, 600, 800, 600},
                    PlacementCase{"WiderThanTheScreenFarRight", 0x5000, 0, 0x6000, 600, 0, 0, 1600, 600},
                    PlacementCase{"PartlyOffTheTopLeft", -200, -100, 600, 500, 0, 0, 800, 600}),
    [](const testing::TestParamInfo<PlacementCase>& tested) { return std::string(tested.param.name); });

}  // namespace
