// Reading a height map for the baker: any image the tool takes, turned into
// FORMAT_I8 or FORMAT_I16 heights at the input's own depth, or the reason
// it cannot be ("cannot read: truncated PNG", "not an image the tool reads:
// DDS cube map", ...).
#pragma once

#include <cstdio>
#include <string>

class ImageBuffer;

constexpr int kMinInputExtent = 2;
constexpr int kMaxInputExtent = 8192;

// Heights of the file at path, level 0 only. False with the reason.
bool readHeights(const std::string& path, ImageBuffer& heights, std::string& reason);

// What keeps a file from being read, judged from its bytes: the stream is
// at its start; extension is the file name's, with its dot. Empty when
// nothing is wrong before decoding; refusals say "not an image the tool
// reads: ...".
std::string refusalBeforeReading(FILE* file, const std::string& extension);
// Why a file whose decoding failed cannot be read: "cannot read: ...".
std::string reasonReadingFailed(FILE* file, const std::string& extension);

// Colour, word colour, 5-6-5 or DXT pixels to FORMAT_I8 or FORMAT_I16 gray;
// false for what is no image of heights.
bool toHeights(ImageBuffer& image);
