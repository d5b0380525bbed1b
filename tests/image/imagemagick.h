// What ImageMagick decodes a file to: its first image as 8-bit RGBA rows,
// top row first. The interop tests compare our readers with it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  bool ok() const { return width > 0 && rgba.size() == size_t(width) * height * 4; }
};

inline std::string runCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// options go before the output, e.g. "-set colorspace sRGB" to get a
// linear file's samples as they are stored instead of converted to sRGB.
// TGA files are decoded with -auto-orient: ImageMagick keeps their rows in
// file order and records the origin as the image's orientation.
inline DecodedImage decodeWithImageMagick(const std::string& path, const std::string& options = "") {
  DecodedImage image;
  const std::string first = "'" + path + "[0]'";
  std::string size = runCommand("identify -format '%w %h' " + first + " 2>/dev/null");
  if (sscanf(size.c_str(), "%d %d", &image.width, &image.height) != 2) return {};
  std::string bytes = runCommand("convert " + first + " -auto-orient " + options +
                                 " -depth 8 rgba:- 2>/dev/null");
  image.rgba.assign(bytes.begin(), bytes.end());
  return image;
}
