// The Win32 stand-in: everything the shell and the framework call of user32,
// kernel32, advapi32 and shell32, one header per subject.
//
// Each subject header states what it implements and what it leaves out. The
// native window service under the window, input, clipboard and display
// headers is WindowSystem (window_system.h), over SDL2 unless a test installs
// its own.
#pragma once

#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_display_lost.h"
#include "platform/win32/win32_display_settings.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_shell_folders.h"
#include "platform/win32/win32_timing.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/win32_window.h"
