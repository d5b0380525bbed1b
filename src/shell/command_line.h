// The program's command line and where it starts: what a user who types the
// program's name from anywhere, with or without --help, gets.
#pragma once

#include <string>

// Reads the arguments: "--help" or "-h" prints helpText on standard output
// and gives 0; any other argument, before or after them, prints one line
// naming it, with the hint to use --help, on standard error and gives 2; no
// argument gives -1 (run the program).
int handleCommandLine(int argc, const char* const* argv, const char* helpText);

// The folder a run starts in (absolute). An installed program's is its
// data folder, installedFolder, whatever the working folder holds;
// otherwise the working folder where it holds dataFile (a path relative to
// it), else the program's own folder where that does, else the working
// folder. Empty when the working folder cannot be told and is the answer.
std::string folderToRunIn(const char* dataFile, const std::string& installedFolder);

// Changes to that folder. A program started elsewhere from its build tree
// says so in one line on standard error; an installed program's start in
// its data folder is the normal case and says nothing (unless it fails).
void startWhereTheDataIs(const char* dataFile, const std::string& installedFolder);
