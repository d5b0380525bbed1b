/*
 * Checks the exact message describeFileProblem gives for missing files, files of the wrong content
 * and folders. Relative paths are looked up from the process's working folder, so the test builds
 * a temporary tree, moves into it and afterwards moves back.
 */
#include "util/file_problem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(FileProblem, SaysWhatIsWrongWhereItLooked) {
  fs::path folder = fs::temp_directory_path() / ("file-problem-" + std::to_string(getpid()));
  // Made as a directory despite its extension, for the folder case.
  fs::create_directories(folder / "sub" / "inner.shd");
  std::ofstream(folder / "broken.dds") << "not an image";
  std::ofstream(folder / "plain") << "x";
  fs::path previous = fs::current_path();
  fs::current_path(folder / "sub");
  std::string here = (folder / "sub").string();
  struct Case {
    const char* path;
    // When null, the path decides the wording: .dds gives "DDS image", no extension gives "data".
    const char* kind;
    std::string expected;
  };
  const Case cases[] = {
      {"missing.shd", nullptr,
       "no such file (looked for " + here + "/missing.shd; working folder " + here + ")"},
      {"../broken.dds", nullptr,
       "not a valid DDS image file (looked for " + folder.string() + "/broken.dds; working folder " + here +
           ")"},
      {"../plain", nullptr,
       "not a valid data file (looked for " + folder.string() + "/plain; working folder " + here + ")"},
      {"../plain", "font",
       "not a valid font file (looked for " + folder.string() + "/plain; working folder " + here + ")"},
      {"inner.shd", nullptr,
       "a folder, not a file (looked for " + here + "/inner.shd; working folder " + here + ")"},
      {"../plain/below.png", nullptr,
       "no such file (looked for " + folder.string() + "/plain/below.png; working folder " + here + ")"},
      {"/./nowhere/../x.tga", nullptr, "no such file (looked for /x.tga; working folder " + here + ")"},
  };
  // A mismatch does not end the test, so the working folder is still restored before the tree is
  // removed.
  for (const Case& c : cases) EXPECT_EQ(describeFileProblem(c.path, c.kind), c.expected) << c.path;
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
