// The baker against the program itself: the caches the demo writes on its
// first start are the files hzbake writes from the same height maps with
// the demo's settings.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "e2e/demo_session.h"

namespace {

// Lets the demo compute its caches in a fresh copy of the run tree, which starts without any, and
// end normally. Then it runs the baker on each height map of that same copy and compares the two
// results byte for byte through readAll, which reads in binary mode so that no byte is changed.
// The baker's files go to a folder of their own, apart from the caches they are checked against.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HzbakeAgainstTheDemo, TheDemosCachesAreWhatTheBakerWrites) {
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();

  const struct {
    const char* heights;
    const char* scale;
    const char* cache;
  } materials[] = {{"brick01Bump", "0.12", "hzMap0.dds"},
                   {"laying_rock7Bump", "0.16", "hzMap1.dds"},
                   {"StoneWall_1-4Bump", "0.16", "hzMap2.dds"}};
  const std::filesystem::path textures = demo.demoFolder() / ".." / "Textures";
  const std::filesystem::path out = demo.demoFolder() / "baked";
  std::filesystem::create_directory(out);
  for (const auto& m : materials) {
    const std::string command = std::string("'") + HD_HZBAKE +
                                "' --quiet --size 64x64 --directions 16 --height-scale " + m.scale +
                                " --output '" + out.string() + "' '" +
                                (textures / (std::string(m.heights) + ".png")).string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const std::string cache = readAll(demo.demoFolder() / m.cache);
    // A file that cannot be opened reads as an empty string, and two empty strings would compare
    // equal. 128 bytes is the length of a plain DDS header, so a cache must hold data beyond it.
    ASSERT_GT(cache.size(), 128u) << m.cache;
    EXPECT_TRUE(readAll(out / (std::string(m.heights) + ".hz.dds")) == cache) << m.cache;
  }
}

}  // namespace
