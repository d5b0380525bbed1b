// The on-screen overlay: drawOverlay and getSmoothedFps are Application
// operations (overlay.cpp). The layout constants are in client-area units.
#pragma once

// The filter's starting value, which it keeps while it has seen fewer than
// eight distinct positive frame rates; the counter shows nothing then.
constexpr float kNoFpsYet = 1e30f;
