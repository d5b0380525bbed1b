// The fullscreen display modes: every mode the system offers, filtered down
// to the usable ones, ordered by size, one refresh rate per size.
//
// The Application owns one list (displayModes), built once at start-up by
// createDisplayModeList; it fills the "Set Fullscreen mode" menu page.
// modes shrinks while filtering; settings keeps every system record, so a
// mode's settingsIndex stays valid.
#pragma once

#include "platform/win32/win32_display_settings.h"
#include "util/growable_array.h"

struct DisplayMode {
  int width;
  int height;
  int bitsPerPixel;
  int refreshRate;    // Hz
  int settingsIndex;  // index of the system's record in settings
};

struct DisplayModeList {
  GrowableArray<DisplayMode> modes;  // the usable modes, in menu order
  int settingsCount = 0;
  GrowableArray<DEVMODEA> settings;  // every record the system gave, in its order

  // Enumerates the system's modes and sorts them by pixel count, smallest
  // first; modes of equal pixel count keep the system's order.
  DisplayModeList();

  // Keeps, in order, the modes whose every property lies in its inclusive
  // range.
  void filterModes(int minWidth, int minHeight, int minBits, int maxWidth, int maxHeight, int maxBits,
                   int minRefreshRate, int maxRefreshRate);
  // Within each run of neighbouring modes of one size, keeps only the modes
  // at the rate closest to target (the earliest of equally close rates).
  void thinRefreshRates(int target);
  // The index of the closest mode by depth, then size, then rate; -1 when
  // the list is empty.
  int findClosestMode(int width, int height, int bits, int refreshRate) const;
  // Sets the mode at index as the fullscreen mode; false for an index
  // outside the list or a mode the system refuses.
  bool applyMode(int index);
};

// The menu's list: every usable mode (at least 640 x 480 at 32 bits per
// pixel), one rate per size, preferring 85 Hz. The caller owns it.
DisplayModeList* createUsableDisplayModeList();
