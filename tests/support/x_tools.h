// Driving and reading a test's private X server from outside the program,
// the way a user or another program would.
#pragma once

#include <chrono>
#include <string>

// Runs a shell command and returns its standard output. The output goes
// through a file, not a pipe: a message box's helper process, forked
// meanwhile, would inherit a pipe's write end and keep the reader waiting
// until the box went away.
std::string runCommand(const std::string& command);

// The X id ("0x...") of the first window whose name matches the regular
// expression (the whole name), from `xwininfo -root -tree`, which lists
// UTF-8 names that xdotool's name search does not match; empty if none.
std::string findWindowId(const std::string& namePattern);

// Waits until a window whose name matches (as findWindowId) exists; its id,
// or empty when none appeared within the deadline.
std::string waitForWindow(const std::string& namePattern,
                          std::chrono::milliseconds deadline = std::chrono::seconds(60));

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW to the window, as a window manager's
// close box does; false when the display cannot be opened.
bool sendDeleteWindow(const std::string& xid);
