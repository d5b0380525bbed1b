// Error-log messages that several renderer operations share.
#pragma once

// "Couldn't load "<path>"" for a file that could not be read.
void logCouldNotLoad(const char* path);
