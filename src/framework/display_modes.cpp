/*
 * Builds the list of fullscreen modes in stages: the constructor reads every system record and
 * sorts the modes by pixel count, then filtering and thinning remove entries from modes alone. The
 * full records in settings are never removed, so a surviving mode still leads applyMode to its own
 * record. Thinning works on neighbours of one size, so it counts on the sorted order.
 */
#include "framework/display_modes.h"

#include <cstdint>

namespace {

std::int64_t pixelCount(const DisplayMode& mode) { return static_cast<std::int64_t>(mode.width) * mode.height; }

std::uint32_t difference(int a, int b) {
  return a > b ? static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)
               : static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

DisplayModeList::DisplayModeList() {
  DEVMODEA record{};
  // EnumDisplaySettingsA needs dmSize filled in before the call; it returns false once i passes
  // the last mode, which ends the loop.
  record.dmSize = sizeof record;
  for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &record); ++i) {
    // One record is stored per pass, so i is also the record's index in settings.
    modes.add(DisplayMode{static_cast<int>(record.dmPelsWidth), static_cast<int>(record.dmPelsHeight),
                          static_cast<int>(record.dmBitsPerPel), static_cast<int>(record.dmDisplayFrequency),
                          static_cast<int>(i)});
    settings.add(record);
  }
  settingsCount = static_cast<int>(settings.getCount());

  // Bubble sort: stable, so equal sizes keep the system's order.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    // Written as i + 1 < count because count - 1 would wrap round on an empty list.
    for (unsigned i = 0; i + 1 < modes.getCount(); ++i) {
      if (pixelCount(modes[i]) > pixelCount(modes[i + 1])) {
        DisplayMode first = modes[i];
        modes[i] = modes[i + 1];
        modes[i + 1] = first;
        swapped = true;
      }
    }
  }
}

void DisplayModeList::filterModes(int minWidth, int minHeight, int minBits, int maxWidth, int maxHeight,
                                  int maxBits, int minRefreshRate, int maxRefreshRate) {
  unsigned i = 0;
  while (i < modes.getCount()) {
    const DisplayMode& mode = modes[i];
    bool keep = within(mode.width, minWidth, maxWidth) && within(mode.height, minHeight, maxHeight) &&
                within(mode.bitsPerPixel, minBits, maxBits) &&
                within(mode.refreshRate, minRefreshRate, maxRefreshRate);
    if (keep) {
      ++i;
    } else {
      modes.removeAt(i);
    }
  }
}

void DisplayModeList::thinRefreshRates(int target) {
  unsigned start = 0;
  while (start < modes.getCount()) {
    unsigned end = start + 1;
    while (end < modes.getCount() && modes[end].width == modes[start].width &&
           modes[end].height == modes[start].height) {
      ++end;
    }
    int best = modes[start].refreshRate;
    for (unsigned i = start + 1; i < end; ++i) {
      // The strict comparison keeps the earlier rate on a tie. With target 85, rates 60, 75 and
      // 100 differ by 25, 10 and 15, so 75 wins.
      if (difference(modes[i].refreshRate, target) < difference(best, target)) {
        best = modes[i].refreshRate;
      }
    }
    for (unsigned i = start; i < end;) {
      if (modes[i].refreshRate != best) {
        modes.removeAt(i);
        // A removal shifts the later modes down, so the end of the run moves with them and i stays
        // put.
        --end;
      } else {
        ++i;
      }
    }
    start = end;
  }
}

int DisplayModeList::findClosestMode(int width, int height, int bits, int refreshRate) const {
  int closest = -1;
  std::uint32_t smallest = 2147483647u;
  for (unsigned i = 0; i < modes.getCount(); ++i) {
    const DisplayMode& mode = modes[i];
    // One bit of depth weighs 65536, one pixel of width or height 256, one hertz 1. Asked for 1024
    // x 768 x 32 at 85, the same size at 60 scores 25, while 800 x 600 at 85 scores (224 + 168) *
    // 256 = 100352.
    std::uint32_t distance = ((difference(mode.bitsPerPixel, bits) * 256u + difference(height, mode.height) +
                               difference(width, mode.width)) *
                              256u) +
                             difference(refreshRate, mode.refreshRate);
    if (distance < smallest) {
      smallest = distance;
      closest = static_cast<int>(i);
    }
  }
  return closest;
}

bool DisplayModeList::applyMode(int index) {
  if (index < 0 || static_cast<unsigned>(index) >= modes.getCount()) return false;
  DEVMODEA record = settings[static_cast<unsigned>(modes[static_cast<unsigned>(index)].settingsIndex)];
  return ChangeDisplaySettingsA(&record, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

DisplayModeList* createUsableDisplayModeList() {
  auto* list = new DisplayModeList();
  // Filtering comes first because thinning ignores depth: a 16-bit mode at 85 Hz could otherwise
  // push out the 32-bit modes of its size and then be filtered away itself.
  list->filterModes(640, 480, 32, 2147483647, 2147483647, 2147483647, 0, 2147483647);
  // The rate preferred in the menu; not the configured one.
  list->thinRefreshRates(85);
  return list;
}
