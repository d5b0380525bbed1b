// Not a Win32 call: what the program does when the connection to its
// display breaks (the X server ended or went away). The window system's
// library cannot go on after that, so no message can reach the program's
// windows; the handler runs instead and the process then ends with status 1.
#pragma once

// handler gets the display's name (":0"); it may save what it must, but it
// must not use windows, the device or any other display call. Null: the
// process just ends with status 1.
void win32SetDisplayLostHandler(void (*handler)(const char* display));
