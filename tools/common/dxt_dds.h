// Writes DXT1-compressed DDS files with a full mip chain. The image library
// writes uncompressed DDS files only; the colour maps ship compressed, so the
// generators compress with libsquish and write the DDS container here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every level of an R, G, B, A image from size x size (a power of two) down
// to 1 x 1, each the rounded 2 x 2 box average of the one above.
std::vector<std::vector<uint8_t>> buildRgbaMipChain(const std::vector<uint8_t>& rgba, int size);

// The DDS bytes of a square DXT1 texture whose levels buildRgbaMipChain made.
std::vector<uint8_t> encodeDxt1Dds(const std::vector<std::vector<uint8_t>>& levels, int size);
