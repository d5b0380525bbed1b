// Numbers on the tools' command lines.
#pragma once

// A whole decimal number in low ... high; false for anything else.
bool parseIntOption(const char* text, int low, int high, int& value);

// A finite decimal number that is at least low (or above it, when lowIncluded
// is false); value is left as it was otherwise.
bool parseFloatOption(const char* text, float low, bool lowIncluded, float& value);

// "WxH" with both in 1 ... maxExtent.
bool parseSizeOption(const char* text, int maxExtent, int& width, int& height);
