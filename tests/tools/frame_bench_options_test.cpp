// The frame benchmark's command line: every option reaches its field, and
// anything else is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/offscreen/frame_bench_options.h"

namespace {

bool parse(std::vector<const char*> args, FrameBenchOptions& options, std::string& error) {
  // The parser gets an argv as main would, so the program's name goes in front; with no options
  // argc is 1.
  args.insert(args.begin(), "frame_bench");
  return parseFrameBenchOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// One command line carries all the options, which also shows that none of them disturbs another's
// field.
TEST(FrameBenchOptions, EveryOptionSetsItsField) {
  FrameBenchOptions o;
  std::string error;
  ASSERT_TRUE(parse({"--run",
                     "/r/Demo",
                     "--size",
                     "320x240",
                     "--frames",
                     "7",
                     "--warmup",
                     "0",
                     "--step",
                     "0.5",
                     "--start",
                     "10",
                     "--no-self-shadowing",
                     "--no-offset-mapping",
                     "--no-moving-light",
                     "--difference",
                     "--material",
                     "2",
                     "--save",
                     "0,6,3",
                     "--output",
                     "shots/f",
                     "--camera",
                     "800,-310.5,-800,0.5,-0.25",
                     "--view",
                     "Horizon_Slice",
                     "--pass-timings",
                     "--shadows",
                     "Near_Far",
                     "--near-reach",
                     "8"},
                    o, error))
      << error;
  EXPECT_EQ(o.settings.demoFolder, "/r/Demo");
  EXPECT_EQ(o.settings.width, 320);
  EXPECT_EQ(o.settings.height, 240);
  EXPECT_EQ(o.frames, 7);
  EXPECT_EQ(o.warmUpFrames, 0);
  // Exact comparison works here because 0.5, 10, -310.5 and -0.25 have exact binary forms.
  EXPECT_EQ(o.timeStep, 0.5f);
  EXPECT_EQ(o.startTime, 10.0f);
  EXPECT_FALSE(o.settings.selfShadowing);
  EXPECT_FALSE(o.settings.offsetMapping);
  EXPECT_FALSE(o.settings.movingLight);
  EXPECT_TRUE(o.difference);
  // Accepted because --difference is on the same command line; without it --material is refused.
  EXPECT_EQ(o.material, 2);
  // The order given is kept, not sorted. Frame 6 is the last that --frames 7 allows, since frames
  // count from 0.
  EXPECT_EQ(o.savedFrames, (std::vector<int>{0, 6, 3}));
  EXPECT_EQ(o.outputPrefix, "shots/f");
  ASSERT_TRUE(o.cameraGiven);
  EXPECT_EQ(o.camera[1], -310.5f);
  EXPECT_EQ(o.camera[3], 0.5f);
  EXPECT_EQ(o.camera[4], -0.25f);
  // Names match whatever their case: Horizon_Slice here and Near_Far below, though the error
  // messages list them in lower case.
  EXPECT_EQ(o.view, DemoView::HorizonSlice);
  EXPECT_TRUE(o.passTimings);
  EXPECT_EQ(o.shadowMode, SelfShadowMode::NearFar);
  EXPECT_EQ(o.nearReach, 8);
  EXPECT_FALSE(o.help);

  // A fresh object, so that nothing set by the long command line above can pass for a default.
  FrameBenchOptions defaults;
  ASSERT_TRUE(parse({}, defaults, error));
  EXPECT_TRUE(defaults.settings.selfShadowing && defaults.settings.offsetMapping &&
              defaults.settings.movingLight);
  EXPECT_EQ(defaults.frames, 200);
  EXPECT_EQ(defaults.warmUpFrames, 20);
  EXPECT_FALSE(defaults.cameraGiven);
  EXPECT_FALSE(defaults.difference);
  // -1 stands for no choice; it cannot come from the command line, where --material -1 is a bad
  // value.
  EXPECT_EQ(defaults.material, -1);
  EXPECT_EQ(defaults.view, DemoView::Lit);
  EXPECT_FALSE(defaults.passTimings);
  EXPECT_EQ(defaults.shadowMode, SelfShadowMode::Near);
  // 0 is likewise outside what --near-reach accepts, so it can mark the option as not given.
  EXPECT_EQ(defaults.nearReach, 0) << "the mode's own";
}

TEST(FrameBenchOptions, BadArgumentsAreRefusedWithTheReason) {
  // Each reason is a part of the message, not all of it. Some rows sit on a limit: --frames 5
  // measures frames 0 to 4, so --save 5 is one too far, and twenty nines overflow even 64 bits. In
  // the row with two --view options the first is valid, so the refusal must come from the second.
  const struct {
    std::vector<const char*> args;
    const char* reason;
  } cases[] = {
      {{"--fast"}, "unknown option \"--fast\""},
      {{"-x"}, "unknown option"},
      {{"--frames"}, "missing value for --frames"},
      {{"--frames", "0"}, "bad value"},
      {{"--frames", "12abc"}, "bad value"},
      {{"--frames", "99999999999999999999"}, "bad value"},
      {{"--warmup", "-1"}, "bad value"},
      {{"--size", "800"}, "bad value"},
      {{"--size", "0x600"}, "bad value"},
      {{"--size", "800x600x2"}, "bad value"},
      {{"--size", "x600"}, "bad value"},
      {{"--step", "nan"}, "bad value"},
      {{"--start", "-2"}, "bad value"},
      {{"--material", "3"}, "bad value"},
      {{"--material", "-1"}, "bad value"},
      {{"--material", "1"}, "--material counts only with --difference"},
      {{"--step", "inf"}, "bad value"},
      {{"--save", "1,,2"}, "bad value"},
      {{"--save", ""}, "bad value"},
      {{"--run", ""}, "bad value"},
      {{"--camera", "1,2,3,4"}, "bad value"},
      {{"--camera", "1,2,3,4,5,6"}, "bad value"},
      {{"--camera", "1,2,x,4,5"}, "bad value"},
      {{"--frames", "5", "--save", "5"}, "not among the 5 measured"},
      {{"--view"}, "missing value for --view"},
      {{"--view", "shadow"}, "unknown view \"shadow\"; the views are lit, self_shadow, "},
      {{"--view", "normals", "--view", ""}, "the views are lit,"},
      {{"--shadows", "far"}, "unknown self-shadowing mode \"far\"; the modes are horizon, near, near_far"},
      {{"--shadows"}, "missing value for --shadows"},
      {{"--near-reach", "0"}, "bad value"},
      {{"--near-reach", "65"}, "bad value"},
  };
  for (const auto& c : cases) {
    // New options and a new message for each row, so a reason left by an earlier row cannot
    // satisfy this one.
    FrameBenchOptions o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << ": " << error;
  }
}

}  // namespace
