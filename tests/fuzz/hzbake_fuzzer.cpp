// The baker's own parsing on arbitrary bytes: its command line (the input
// split at NUL bytes into arguments) and its judging of input files (the
// input as a file's bytes, under each extension it takes), then the
// heights of whatever the image readers and the luminance DDS reader make
// of those bytes.
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "image/image.h"
#include "image/image_streams.h"
#include "tools/hzbake/bake_options.h"
#include "tools/hzbake/height_input.h"
#include "tools/hzbake/luminance_dds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1, "hzbake");
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  BakeOptions options;
  std::string error;
  parseBakeOptions(int(argv.size()), argv.data(), options, error);

  MemoryFile file(data, size);
  if (!file.get()) return 0;
  for (const char* extension : {".png", ".dds", ".tga", ".jpg", ""}) {
    file.rewind();
    refusalBeforeReading(file.get(), extension);
    file.rewind();
    reasonReadingFailed(file.get(), extension);
  }
  file.rewind();
  {
    ImageBuffer image;
    std::string reason;
    readLuminanceDds(file.get(), image, reason);
  }
  const ImageStreamReader readers[] = {readPNGImageFullDepth, readDDSImage, readTGAImage};
  for (ImageStreamReader reader : readers) {
    file.rewind();
    ImageBuffer image;
    if (reader(file.get(), image, true, false)) {
      image.mipLevelCount = 1;
      toHeights(image);
    }
  }
  return 0;
}
