// A fresh folder for the files a test writes, removed with what it holds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchDir {
 public:
  // mkdtemp replaces the six X characters in place, so it needs a writable string. If it fails,
  // path_ stays empty, which is the sign the destructor looks for.
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imagetest-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // Passing an error_code keeps remove_all from throwing out of a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The stream-buffer iterators copy bytes raw, whitespace included; a file that can't be opened
// gives an empty vector.
inline std::vector<unsigned char> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }
