#include "framework/overlay.h"

#include <cmath>
#include <cstring>

#include "framework/application.h"
#include "framework/menu.h"
#include "framework/overlay_renderer.h"
#include "util/text_buffer.h"

float Application::getSmoothedFps() {
  fpsSamples[fpsSampleIndex] = 1.0f / frameTime;
  fpsSampleIndex = (fpsSampleIndex + 1) % kFpsSampleCount;
  // The 8th smallest of 15 distinct samples is their median: single slow or
  // fast frames do not move the counter.
  float below = 0.0f;
  float result = kNoFpsYet;
  for (int pass = 0; pass < 8; pass++) {
    result = kNoFpsYet;
    for (float sample : fpsSamples) {
      if (sample > below && sample < result) result = sample;
    }
    below = result;
  }
  return result;
}

float Application::drawStatusLines(const char* text) {
  // The lines keep the counter's place while it is shown, even in the
  // frames before it has a value, so that they do not jump.
  float y = showFps ? kStatusTopUnderCounter : kStatusTop;
  for (;;) {
    const char* lineFeed = std::strchr(text, '\n');
    TextBuffer line = lineFeed != nullptr ? TextBuffer(text, static_cast<unsigned>(lineFeed - text))
                                          : TextBuffer(text);
    drawText(line.getData(), kStatusLeft, y, kStatusCharWidth, kStatusCharHeight, 1.0f, 1.0f, 1.0f);
    y += kStatusCharHeight;
    if (lineFeed == nullptr) return y;
    text = lineFeed + 1;
  }
}

void Application::drawOverlay() {
  if (overlayRenderer == nullptr || font.texture == TEXTURE_NONE) return;
  TextBuffer status;
  appendStatusText(status);
  if (!showFps && !menuVisible && !consoleVisible && status.getLength() == 0) return;

  overlayRenderer->applyTextState(font.texture);

  if (showFps) {
    float fps = getSmoothedFps();
    // Nothing until the filter has a value (and none it cannot print).
    if (fps < 2147483647.0f) {
      TextBuffer text;
      appendFormat(text, "%d", static_cast<int>(std::lround(fps)));
      drawText(text.getData(), 0.02f, 0.02f, 0.045f, 0.07f, 1.0f, 1.0f, 1.0f);
    }
  }

  // How far down the counter and the status lines reach; the console's
  // history stops above neither.
  float topTaken = showFps ? kStatusTopUnderCounter : 0.0f;
  if (status.getLength() > 0) {
    topTaken = drawStatusLines(status.getData());
  }

  if (menuVisible) {
    const MenuPage* page = menu->current;
    int count = page->getEntryCount();
    if (count > 0) {
      float lineHeight = 0.98f / static_cast<float>(count);
      if (lineHeight > 0.12f) lineHeight = 0.12f;
      float y = (1.0f - static_cast<float>(count) * lineHeight) / 2.0f;
      for (int i = 0; i < count; i++) {
        const MenuEntry* entry = page->entries[static_cast<unsigned>(i)];
        float width = font.getTextWidth(entry->text, -1);
        float charWidth = width > 0.0f ? 0.98f / width : 0.08f;
        if (charWidth > 0.08f) charWidth = 0.08f;
        float x = (1.0f - width * charWidth) / 2.0f;
        // White; yellow when highlighted, magenta when marked, red when both.
        drawText(entry->text, x, y, charWidth, lineHeight, 1.0f, entry->marked ? 0.0f : 1.0f,
                 i == page->selected ? 0.0f : 1.0f);
        y += lineHeight;
      }
    }
  }

  if (consoleVisible) {
    // White text throughout. The newest line lowest; at most 18 fit above
    // the input line, fewer below the counter and the status lines.
    float y = 0.85f;
    const float highest = topTaken > 0.0f ? topTaken - 0.001f : -0.05f;
    for (const ConsoleLine* line = consoleLines.last; line != nullptr && y > highest; line = line->previous) {
      drawText(line->text.getData(), 0.0f, y, 0.035f, 0.05f, 1.0f, 1.0f, 1.0f);
      y -= 0.05f;
    }

    TextBuffer input = ">" + commandLine;

    // The cursor covers the character it stands before.
    unsigned cursorIndex = cursorPos + 1;  // past the prompt
    float cursorX = font.getTextWidth(input.getData(), static_cast<int>(cursorIndex)) * 0.07f;
    float cursorWidth = 0.07f;
    float underscoreWidth = font.getGlyph('_').relativeWidth;
    if (cursorIndex < input.getLength() && underscoreWidth != 0.0f) {
      cursorWidth = 0.07f * font.getGlyph(input.getData()[cursorIndex]).relativeWidth / underscoreWidth;
    }
    // A line wider than the screen scrolls left so that the cursor stays in
    // sight at the right edge.
    float scroll = cursorX + cursorWidth > 1.0f ? cursorX + cursorWidth - 1.0f : 0.0f;
    drawText(input.getData(), -scroll, 0.9f, 0.07f, 0.1f, 1.0f, 1.0f, 1.0f);
    drawText("_", cursorX - scroll, 0.9f, cursorWidth, 0.1f, 1.0f, 1.0f, 1.0f);
  }
}
