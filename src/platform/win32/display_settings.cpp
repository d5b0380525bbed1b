// Display modes: the native list and the recorded fullscreen mode.
#include <cstring>

#include "platform/win32/window_table.h"

namespace {

// Clears the whole record first, so members not named in dmFields read as zero. The 8 bytes copied
// are the seven letters of the name and its terminating NUL.
void fillRecord(const win32::NativeDisplayMode& mode, DEVMODEA* record) {
  std::memset(record, 0, sizeof(*record));
  std::memcpy(record->dmDeviceName, "screen0", 8);
  record->dmSize = sizeof(DEVMODEA);
  record->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  record->dmBitsPerPel = static_cast<DWORD>(mode.bitsPerPixel);
  record->dmPelsWidth = static_cast<DWORD>(mode.width);
  record->dmPelsHeight = static_cast<DWORD>(mode.height);
  record->dmDisplayFrequency = static_cast<DWORD>(mode.refreshRate);
}

// Width and height are compared without looking at dmFields, so the caller must have checked that
// both are set. Depth and refresh rate count only when their flag is present.
bool offered(const DEVMODEA& wanted) {
  win32::WindowSystem& system = win32::windowSystem();
  int count = system.displayModeCount();
  for (int i = 0; i < count; ++i) {
    win32::NativeDisplayMode mode;
    if (!system.displayMode(i, mode)) continue;
    if (static_cast<DWORD>(mode.width) != wanted.dmPelsWidth ||
        static_cast<DWORD>(mode.height) != wanted.dmPelsHeight) {
      continue;
    }
    if ((wanted.dmFields & DM_BITSPERPEL) && static_cast<DWORD>(mode.bitsPerPixel) != wanted.dmBitsPerPel) {
      continue;
    }
    // A rate of 0 or 1 asks for the hardware's default, so it matches whatever the mode has:
    // 800x600 at rate 1 accepts a 60 Hz mode, while rate 75 does not.
    if ((wanted.dmFields & DM_DISPLAYFREQUENCY) && wanted.dmDisplayFrequency > 1 &&
        static_cast<DWORD>(mode.refreshRate) != wanted.dmDisplayFrequency) {
      continue;
    }
    return true;
  }
  return false;
}

}  // namespace

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode) {
  if (deviceName || !mode) return FALSE;
  win32::WindowSystem& system = win32::windowSystem();
  win32::NativeDisplayMode native;
  // These two special numbers lie at the top of the DWORD range, so they must be tested before the
  // index check, which would refuse them. Both report the desktop mode, even while a fullscreen
  // mode is recorded.
  if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
    if (!system.desktopMode(native)) return FALSE;
  } else if (modeNumber >= static_cast<DWORD>(system.displayModeCount()) ||
             !system.displayMode(static_cast<int>(modeNumber), native)) {
    return FALSE;
  }
  fillRecord(native, mode);
  return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  win32::Win32State& state = win32::win32State();
  if (!mode) {
    // Back to the desktop mode.
    state.haveFullscreenMode = false;
    for (win32::WindowRecord& record : state.windows) {
      if (record.fullscreen) {
        record.fullscreen = false;
        win32::windowSystem().leaveFullscreen(record.native);
      }
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  if ((mode->dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)) != (DM_PELSWIDTH | DM_PELSHEIGHT)) {
    return DISP_CHANGE_BADPARAM;
  }
  if (!offered(*mode)) return DISP_CHANGE_BADMODE;
  // A test stops here, with the answer known and the recorded mode untouched.
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  state.fullscreenMode = *mode;
  state.haveFullscreenMode = true;
  return DISP_CHANGE_SUCCESSFUL;
}
