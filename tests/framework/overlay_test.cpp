/*
 * Checks what the frame counter, the menu and the console put on screen by recording calls instead
 * of rendering. A test sets global switches and application fields, lets drawOverlay run, then
 * compares the texts the application recorded and the state that reached the recording backend.
 * Recorded texts pile up from one draw to the next, so a test that indexes them after a second
 * draw has to clear them first. Glyph widths start at 1.0, which makes a text as wide as its
 * length times the character width.
 */
#include "framework/overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/application.h"
#include "support/recording_application.h"
#include "support/recording_backend.h"

namespace {

constexpr TextureHandle kFontTexture = 7;

class Overlay : public testing::Test {
 protected:
  // showFps is set after the reset, so the counter adds no text to tests that count the menu's or
  // the console's lines.
  void SetUp() override {
    resetProgramState();
    showFps = false;
    app = std::make_unique<RecordingApplication>();
    app->setRenderer(&backend);
    app->font.texture = kFontTexture;
    app->giveFontWidths(1.0f);
  }
  // The explicit template argument is needed because nullptr gives no pointer type to deduce one
  // from.
  void TearDown() override { app->setRenderer<RenderBackend>(nullptr); }

  // One frame of the counter at the given rate.
  void frameAt(float fps) {
    frameTime = 1.0f / fps;
    app->texts.clear();
    app->drawOverlay();
  }
  MenuPage* pageOf(const std::vector<const char*>& texts) {
    MenuPage* page = app->menu->root;
    for (const char* text : texts) page->addEntry(text);
    return page;
  }

  // Declared before app, so it is destroyed after the application that was given its address.
  RecordingBackend backend;
  std::unique_ptr<RecordingApplication> app;
};

void expectText(const TextCall& call, const std::string& text, float x, float y, float charWidth,
                float charHeight) {
  EXPECT_EQ(call.text, text);
  EXPECT_NEAR(call.x, x, 1e-6f) << text;
  EXPECT_NEAR(call.y, y, 1e-6f) << text;
  EXPECT_NEAR(call.charWidth, charWidth, 1e-6f) << text;
  EXPECT_NEAR(call.charHeight, charHeight, 1e-6f) << text;
}

// Exact comparison is fine here: the expected components are 0 or 1, which floats hold without
// rounding.
void expectColour(const TextCall& call, float red, float green, float blue) {
  EXPECT_EQ(call.red, red) << call.text;
  EXPECT_EQ(call.green, green) << call.text;
  EXPECT_EQ(call.blue, blue) << call.text;
}

TEST_F(Overlay, DrawsNothingAndTouchesNoStateWithNothingShown) {
  app->drawOverlay();
  EXPECT_TRUE(app->texts.empty());
  EXPECT_EQ(backend.applies, 0);
  EXPECT_EQ(backend.pendingTexture[0], TEXTURE_NONE);
}

// Every switch is on, so something would be drawn if either guard failed. The font comes back
// before the renderer goes, so each draw lacks just one of the two.
TEST_F(Overlay, DrawsNothingWithoutAFontOrARenderer) {
  showFps = menuVisible = consoleVisible = true;
  app->font.texture = TEXTURE_NONE;
  app->drawOverlay();
  app->font.texture = kFontTexture;
  app->setRenderer<RenderBackend>(nullptr);
  app->drawOverlay();
  EXPECT_TRUE(app->texts.empty());
  EXPECT_EQ(backend.applies, 0);
}

TEST_F(Overlay, SetsTextStateThroughApply) {
  consoleVisible = true;
  app->drawOverlay();
  EXPECT_EQ(backend.applies, 1);
  EXPECT_EQ(backend.currentBlendSrc, RenderBackend::SRC_ALPHA);
  EXPECT_EQ(backend.currentBlendDst, RenderBackend::ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(backend.currentBlendMode, RenderBackend::BM_ADD);
  EXPECT_EQ(backend.currentDepthFunc, -1);
  EXPECT_EQ(backend.currentMask, 30);
  ASSERT_EQ(backend.boundTextures.size(), 1u);
  EXPECT_EQ(backend.boundTextures[0].unit, 0);
  EXPECT_EQ(backend.boundTextures[0].texture, kFontTexture);
}

TEST_F(Overlay, CounterShowsTheMedianOnceTheFilterHasAValue) {
  showFps = true;
  // Until eight distinct rates have been seen there is nothing to show.
  for (int i = 1; i <= 7; i++) {
    frameAt(10.0f * static_cast<float>(i));
    EXPECT_TRUE(app->texts.empty()) << i;
  }
  frameAt(80.0f);
  ASSERT_EQ(app->texts.size(), 1u);
  expectText(app->texts[0], "80", 0.02f, 0.02f, 0.045f, 0.07f);
  expectColour(app->texts[0], 1, 1, 1);
  // Fifteen samples 10, 20 .. 150 have 80 in eighth place. Trading 10 for 1000 leaves 20 .. 150
  // and 1000, whose eighth is 90.
  for (int i = 9; i <= 15; i++) frameAt(10.0f * static_cast<float>(i));
  EXPECT_EQ(app->texts[0].text, "80");  // the median of 10 .. 150
  frameAt(1000.0f);                     // replaces the oldest sample, 10: one fast frame moves it one place
  EXPECT_EQ(app->texts[0].text, "90");
}

// Twenty frames outnumber the fifteen samples the median is taken over, so the counter stays empty
// because the rates are equal, not because there are too few of them.
TEST_F(Overlay, CounterOfEqualFrameTimesShowsNothing) {
  showFps = true;
  for (int i = 0; i < 20; i++) frameAt(60.0f);
  EXPECT_TRUE(app->texts.empty());
}

TEST_F(Overlay, CounterRoundsToTheNearestWhole) {
  // getSmoothedFps takes one sample per call from frameTime, so this fills the filter without
  // drawing. The frame drawn below replaces 59.50 with 59.6 and moves the median to 59.58; cutting
  // off the fraction would print 59.
  for (int i = 0; i < 15; i++) {
    frameTime = 1.0f / (59.5f + 0.01f * static_cast<float>(i));  // median 59.57
    app->getSmoothedFps();
  }
  showFps = true;
  frameAt(59.6f);
  ASSERT_EQ(app->texts.size(), 1u);
  EXPECT_EQ(app->texts[0].text, "60");
}

// The expected numbers follow from lines at most 0.12 high in a block at most 0.98 high, centred
// on a screen of height 1. Five lines take 0.6 and start at (1 - 0.6) / 2 = 0.2; ten shrink to
// 0.98 / 10 = 0.098 and start at 0.01.
struct MenuLayoutCase {
  int entries;
  float lineHeight;
  float firstY;
};

// GoogleTest prints a parameter through this operator, so a failure names the entry count instead
// of dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const MenuLayoutCase& c) { return out << c.entries << " entries"; }

// Overlay already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MenuLayout : public Overlay, public testing::WithParamInterface<MenuLayoutCase> {};

TEST_P(MenuLayout, CentresTheBlockOfLines) {
  for (int i = 0; i < GetParam().entries; i++) app->menu->root->addEntry("Exit");
  menuVisible = true;
  app->drawOverlay();
  ASSERT_EQ(app->texts.size(), static_cast<size_t>(GetParam().entries));
  for (int i = 0; i < GetParam().entries; i++) {
    EXPECT_NEAR(app->texts[i].y, GetParam().firstY + static_cast<float>(i) * GetParam().lineHeight, 1e-5f);
    EXPECT_FLOAT_EQ(app->texts[i].charHeight, GetParam().lineHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, MenuLayout,
                         testing::Values(MenuLayoutCase{5, 0.12f, 0.2f}, MenuLayoutCase{10, 0.098f, 0.01f},
                                         MenuLayoutCase{1, 0.12f, 0.44f}));

// Four lines of 0.12 make a block of 0.48, so the first stands at (1 - 0.48) / 2 = 0.26. "Exit"
// takes 4 * 0.08 = 0.32 and starts at 0.34, while thirty letters at 0.08 would need 2.4 and are
// squeezed into 0.98.
TEST_F(Overlay, MenuLinesAreCentredAndColouredByHighlightAndMark) {
  MenuPage* page = pageOf({"Exit", "A long entry of thirty letters", "Marked", "Both"});
  page->entries[2]->marked = true;
  page->entries[3]->marked = true;
  page->selected = 3;
  menuVisible = true;
  app->drawOverlay();
  ASSERT_EQ(app->texts.size(), 4u);
  // Short texts are capped at 0.08 per unit of width; long ones span 0.98.
  expectText(app->texts[0], "Exit", (1.0f - 4 * 0.08f) / 2, 0.26f, 0.08f, 0.12f);
  expectText(app->texts[1], "A long entry of thirty letters", 0.01f, 0.38f, 0.98f / 30, 0.12f);
  expectColour(app->texts[0], 1, 1, 1);
  expectColour(app->texts[2], 1, 0, 1);  // marked: magenta
  expectColour(app->texts[3], 1, 0, 0);  // marked and highlighted: red
  page->selected = 0;
  app->texts.clear();
  app->drawOverlay();
  expectColour(app->texts[0], 1, 1, 0);  // highlighted: yellow
}

// The single apply shows that a visible menu sets up the text state even when its page has no
// entries.
TEST_F(Overlay, EmptyMenuPageDrawsNoLines) {
  menuVisible = true;
  app->drawOverlay();
  EXPECT_TRUE(app->texts.empty());
  EXPECT_EQ(backend.applies, 1);
}

TEST_F(Overlay, ConsoleShowsTheNewest18LinesAboveTheInputLine) {
  for (int i = 1; i <= 20; i++) app->consoleLines.appendLines(("line " + std::to_string(i)).c_str());
  consoleVisible = true;
  app->commandLine.assign("abc");
  app->cursorPos = 3;
  app->drawOverlay();
  ASSERT_EQ(app->texts.size(), 18u + 2u);
  float y = 0.85f;
  for (int i = 0; i < 18; i++) {
    expectText(app->texts[i], "line " + std::to_string(20 - i), 0.0f, y, 0.035f, 0.05f);
    y -= 0.05f;
  }
  expectText(app->texts[18], ">abc", 0.0f, 0.9f, 0.07f, 0.1f);
  // At the end of the line the cursor has the plain width.
  expectText(app->texts[19], "_", 4 * 0.07f, 0.9f, 0.07f, 0.1f);
}

// The prompt and "a" put the cursor at 2 * 0.07. Its character width is scaled by 2.0 / 0.5 to
// 0.28, so the half-width underscore comes out 0.14 wide, the same as the "b" above it.
TEST_F(Overlay, CursorCoversTheCharacterItStandsBefore) {
  app->font.glyphs[static_cast<unsigned char>('b')].relativeWidth = 2.0f;
  app->font.glyphs[static_cast<unsigned char>('_')].relativeWidth = 0.5f;
  consoleVisible = true;
  app->commandLine.assign("abc");
  app->cursorPos = 1;
  app->drawOverlay();
  ASSERT_EQ(app->texts.size(), 2u);
  expectText(app->texts[1], "_", 2 * 0.07f, 0.9f, 0.07f * 2.0f / 0.5f, 0.1f);
}

TEST_F(Overlay, ALongInputLineScrollsToKeepTheCursorOnScreen) {
  consoleVisible = true;
  app->commandLine.assign("setpos 123456 789012 345678");  // 27 characters
  struct Case {
    unsigned cursor;
    float lineX, cursorX;
  };
  // The screen is 1.0 wide; each character 0.07 with the prompt before them.
  const Case cases[] = {{27, 1.0f - 29 * 0.07f, 1.0f - 0.07f},
                        {3, 0.0f, 4 * 0.07f},
                        {13, 1.0f - 15 * 0.07f, 1.0f - 0.07f}};
  // The line shifts left just enough to fit the cursor's own cell. At 13, the prompt, 13
  // characters and the cursor take 15 * 0.07 = 1.05, so the line starts at -0.05; at 12 they would
  // take 0.98 and still fit. Going from 27 to 3 and back to 13 also shows that no earlier scroll
  // position carries over.
  for (const Case& c : cases) {
    app->cursorPos = c.cursor;
    app->texts.clear();
    app->drawOverlay();
    ASSERT_EQ(app->texts.size(), 2u);
    expectText(app->texts[0], ">setpos 123456 789012 345678", c.lineX, 0.9f, 0.07f, 0.1f);
    expectText(app->texts[1], "_", c.cursorX, 0.9f, 0.07f, 0.1f);
  }
}

}  // namespace
