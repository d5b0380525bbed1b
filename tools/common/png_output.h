// Writes 8-bit grey, RGB or RGBA pixels as a PNG file through the image
// library's PNG writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// channels 1, 3 or 4, pixels R, G, B(, A) rows top to bottom.
bool writePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height, int channels);
