// Where the lit pass reads the horizon map: the horizon of a texel is
// applied where its rays started, so the map's shadow of a single spike
// lies where the exact march puts it.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/self_shadow_fixture.h"

namespace {

using namespace self_shadow_test;

// A spike on flat ground, lit from low along one of the map's slices, casts
// a long streak of shadow on the ground before it. Across the streak, at
// `along` texels from the spike, the shadow's profile is the width of one
// texel row (or column) in the exact march, and in the horizon map the
// filter's tent over the map texel whose rays run through the spike. Both
// must be centred on the same place: a read that is off by the 1.5 height
// texels between a map texel's centre and its rays' start moves the tent's
// centre by that much.
struct StreakCase {
  const char* what;
  int spikeColumn, spikeRow;
  double azimuth;   // of the light, in tangent space
  bool acrossRows;  // the profile runs down a column (the streak lies along a row)
};

const StreakCase kStreakCases[] = {
    {"light along +u, streak along row 128", 100, 128, 0, true},
    {"light along +v, streak along column 128", 128, 100, 3.14159265358979 / 2, false},
};

// The centre of (1 - term) along the profile, in pixels.
template <typename Term>
double shadowCentre(int from, int to, Term term) {
  double weight = 0, moment = 0;
  for (int i = from; i <= to; i++) {
    const double dark = 1 - term(i);
    weight += dark;
    moment += dark * i;
  }
  return weight > 0 ? moment / weight : -1;
}

TEST_F(QuadViews, TheHorizonMapsShadowOfASpikeLiesWhereTheExactMarchPutsIt) {
  demo().setView(DemoView::SelfShadow);
  setOption(&DemoOptions::offsetMapping, false);
  const double scale = materialHeightScale(0);
  for (const StreakCase& c : kStreakCases) {
    SpikeMap spike(c.spikeColumn, c.spikeRow);
    ASSERT_TRUE(demo().replaceMaterialHeights(0, spike.image));
    // Sine 0.5: the map's texels 20 texels before the spike are well in
    // the shadow, and so are their neighbours along the streak.
    aim(0, tangentDirection(c.azimuth, std::asin(0.5)));
    ImageBuffer image;
    ASSERT_NO_FATAL_FAILURE(frame(image));
    const int line = (c.acrossRows ? c.spikeColumn : c.spikeRow) - 20;
    const int middle = c.acrossRows ? c.spikeRow : c.spikeColumn;
    auto pixelAt = [&](int i, int& x, int& y) {
      x = c.acrossRows ? line : i;
      y = c.acrossRows ? i : line;
    };
    const double shown = shadowCentre(middle - 10, middle + 10, [&](int i) {
      int x, y;
      pixelAt(i, x, y);
      return image.pixels[3 * (y * kQuadPixels + x)] / 255.0;
    });
    const double exact = shadowCentre(middle - 10, middle + 10, [&](int i) {
      int x, y;
      pixelAt(i, x, y);
      return exactSelfShadowTerm(spike.field, x + kSampleX, y + kSampleY, lightAt(0, x, y), scale);
    });
    ASSERT_GT(exact, 0) << c.what << ": the exact march shadows the line";
    ASSERT_GT(shown, 0) << c.what << ": the horizon map shadows the line";
    EXPECT_NEAR(shown, exact, 0.25) << c.what;
  }
}

}  // namespace
