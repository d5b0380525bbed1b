// The on-screen overlay: drawOverlay and getSmoothedFps are Application
// operations (overlay.cpp). The layout constants are in client-area units.
#pragma once

// The filter's starting value, which it keeps while it has seen fewer than
// eight distinct positive frame rates; the counter shows nothing then.
constexpr float kNoFpsYet = 1e30f;

// The application's status lines (appendStatusText): left-aligned with the
// frame-rate counter, below it while it is shown, else at its place.
constexpr float kStatusLeft = 0.02f;
constexpr float kStatusTop = 0.02f;
constexpr float kStatusTopUnderCounter = 0.02f + 0.07f;
constexpr float kStatusCharWidth = 0.022f;
constexpr float kStatusCharHeight = 0.04f;
