// Asks an X window to close the way a window manager's close box does.
#pragma once

#include <string>

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window with the given X id
// ("0x..."); false when the display cannot be opened.
bool sendDeleteWindow(const std::string& xid);
