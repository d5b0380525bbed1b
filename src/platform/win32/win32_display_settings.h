// Display settings: enumerating and choosing the screen's display modes.
//
// EnumDisplaySettingsA lists the native display modes of the first screen
// (device name null); ENUM_CURRENT_SETTINGS is the desktop mode. Colour depth
// is reported by bytes per pixel, so the usual 24-bit colour in 32-bit
// pixels reads as 32, as it does on Windows.
//
// ChangeDisplaySettingsA(mode, CDS_FULLSCREEN) checks the mode against the
// enumerated ones (width, height and, where dmFields names them, depth and
// refresh rate) and records it: the next WS_POPUP window opens fullscreen in
// that mode, and the screen returns to the desktop mode when that window goes
// or when ChangeDisplaySettingsA(null, 0) restores the desktop mode.
#pragma once

#include "platform/win32/win32_types.h"

#define CCHDEVICENAME 32

struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};

#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L

#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)

#define CDS_UPDATEREGISTRY 0x00000001
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004

#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)

BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode);
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
