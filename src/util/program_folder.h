// Where the running program's executable is.
#pragma once

// The folder it lives in: an absolute path without a trailing slash,
// symbolic links resolved (read from /proc/self/exe once); empty when it
// cannot be told.
const char* programFolder();

// Its file name ("Demo", "horizon-demo"); empty when it cannot be told.
const char* programFileName();
