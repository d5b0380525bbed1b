// The process entry: the program takes no arguments and reads no
// environment of its own.
#include "shell/shell.h"

int main() { return runProgram(); }
