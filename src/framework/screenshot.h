// Screenshots: saveScreenshot (an Application operation, screenshot.cpp)
// writes what the window shows to the first free name of
// "Screenshot00.png" .. "Screenshot99.png" in the user's desktop folder.
#pragma once

// Puts the first free screenshot name of folder into path (which holds
// pathSize bytes); false when all hundred names are taken or the name does
// not fit. A name counts as taken when anything exists under it, even an
// unreadable file or a dangling link, so no earlier file is ever replaced.
bool findFreeScreenshotPath(const char* folder, char* path, unsigned pathSize);
