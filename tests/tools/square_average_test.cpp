// The icon's downscale: each output pixel is the mean of the source area it
// covers, partly covered pixels counted by their share.
#include "tools/icon/square_average.h"

#include <gtest/gtest.h>

namespace {

// A one-channel picture from rows of values.
Picture grey(int width, int height, std::vector<uint8_t> values) {
  return Picture{width, height, 1, std::move(values)};
}

struct AverageCase {
  const char* name;
  Picture source;
  int left, top, size, outSize;
  std::vector<uint8_t> expected;
};

void PrintTo(const AverageCase& c, std::ostream* out) { *out << c.name; }

class SquareAverage : public testing::TestWithParam<AverageCase> {};

TEST_P(SquareAverage, GivesTheMeanOfTheCoveredArea) {
  const AverageCase& c = GetParam();
  const Picture out = averageSquare(c.source, c.left, c.top, c.size, c.outSize);
  EXPECT_EQ(out.width, c.outSize);
  EXPECT_EQ(out.height, c.outSize);
  EXPECT_EQ(out.channels, c.source.channels);
  EXPECT_EQ(out.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquareAverage,
    testing::Values(
        // A checker of single pixels halves to its mean grey: point sampling
        // would give all black or all white.
        AverageCase{"CheckerHalved",
                    grey(4, 4, {0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0}),
                    0,
                    0,
                    4,
                    2,
                    {128, 128, 128, 128}},
        // Three pixels into two: the middle one is shared half and half.
        AverageCase{
            "ThreeIntoTwo", grey(3, 3, {0, 90, 180, 0, 90, 180, 0, 90, 180}), 0, 0, 3, 2, {30, 150, 30, 150}},
        // The square is taken where it lies, not from the corner.
        AverageCase{"OffsetSquare", grey(4, 3, {9, 9, 9, 9, 9, 10, 20, 9, 9, 30, 40, 9}), 1, 1, 2, 1, {25}},
        // Channels stay apart.
        AverageCase{"ColourChannels",
                    Picture{2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
                    0,
                    0,
                    2,
                    1,
                    {128, 128, 128}},
        // Same size: the pixels themselves.
        AverageCase{"SameSize", grey(2, 2, {1, 2, 3, 4}), 0, 0, 2, 2, {1, 2, 3, 4}}),
    [](const testing::TestParamInfo<AverageCase>& tested) { return std::string(tested.param.name); });

}  // namespace
