// The program's command line and where it starts: what a user who types the
// program's name from anywhere, with or without --help, gets.
#pragma once

// Reads the arguments: "--help" or "-h" prints helpText on standard output
// and gives 0; any other argument, before or after them, prints one line
// naming it, with the hint to use --help, on standard error and gives 2; no
// argument gives -1 (run the program).
int handleCommandLine(int argc, const char* const* argv, const char* helpText);

// The folder the executable lives in (no trailing slash); empty when it
// cannot be told.
const char* programFolder();

// Where the working folder holds no dataFile (a path relative to it) and the
// program's own folder does, changes to the program's folder and says so in
// one line on standard error. Otherwise changes nothing.
void startWhereTheDataIs(const char* dataFile);
