// The message box as a program of its own (message_box), started with
// posix_spawn: the caller's threads may hold any lock, and a bare fork of
// a threaded process may run nothing but async-signal-safe calls, which
// drawing a box is not.
#pragma once

#include <string>

namespace win32 {

// The box program, found as every helper program is (helperProgram).
std::string messageBoxProgram();

// Shows the box over the X window owner (0: none) and waits until it is
// answered or ended by a quit signal. False, said on standard error, when
// the program could not be started; false too when it found no display.
bool showMessageBoxProcess(unsigned long owner, const char* caption, const char* text, bool error);

}  // namespace win32
