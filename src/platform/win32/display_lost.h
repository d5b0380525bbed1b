// The window system's side of win32SetDisplayLostHandler.
#pragma once

namespace win32 {

// Once the window system has opened its display: a broken connection then
// goes to the program's handler.
void watchForLostDisplay();

}  // namespace win32
