// Error-log messages that several renderer operations share.
#pragma once

// "Couldn't load "<path>": " and what was wrong with the file where the
// program looked for it (describeFileProblem), for a file that could not be
// read.
void logCouldNotLoad(const char* path);
