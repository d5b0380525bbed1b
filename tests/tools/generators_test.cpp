// The generators make the same bytes on every run: running each one again
// into a scratch folder reproduces the files of the run tree exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/temp_folder.h"
#include "tools/run_tree.h"

namespace {

struct GeneratorCase {
  const char* label;
  std::string program;
  std::vector<std::string> arguments;  // inputs first, then the outputs
  std::vector<std::string> outputs;    // run-tree files, in the order of the output arguments
};

void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.label; }

std::vector<GeneratorCase> generatorCases() {
  std::vector<GeneratorCase> cases;
  for (const char* m : {"brick01", "laying_rock7", "StoneWall_1-4"}) {
    std::string t = std::string("Textures/") + m;
    cases.push_back({m, HD_MAKE_MATERIAL, {m}, {t + ".dds", t + "Bump.png"}});
  }
  cases.push_back({"sprite", HD_MAKE_PARTICLE, {}, {"Textures/Particle.png"}});
  cases.push_back({"castle", HD_MAKE_CASTLE, {}, {"Models/SimpleCastle/Map.tmdl"}});
  cases.push_back(
      {"font", HD_MAKE_FONT, {HD_FONT_TTF}, {"Textures/Fonts/Future.font", "Textures/Fonts/Future.dds"}});
  cases.push_back({"light_path", HD_MAKE_LIGHT_PATH, {}, {"Demo/lightPath.pth"}});
  return cases;
}

class Generators : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(Generators, ReproduceTheRunTreeByteForByte) {
  const GeneratorCase& c = GetParam();
  TempFolder scratch;
  std::string command = "'" + c.program + "'";
  for (const std::string& a : c.arguments) command += " '" + a + "'";
  for (size_t i = 0; i < c.outputs.size(); ++i) command += " '" + scratch.file("out" + std::to_string(i)) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (size_t i = 0; i < c.outputs.size(); ++i) {
    std::vector<unsigned char> fresh = readFileBytes(scratch.file("out" + std::to_string(i)));
    std::vector<unsigned char> built = readFileBytes(runTreeFile(c.outputs[i]));
    ASSERT_FALSE(built.empty()) << c.outputs[i];
    EXPECT_TRUE(fresh == built) << c.outputs[i] << " differs from a fresh run";
  }
}

INSTANTIATE_TEST_SUITE_P(RunTree, Generators, ::testing::ValuesIn(generatorCases()),
                         [](const ::testing::TestParamInfo<GeneratorCase>& tested) {
                           return testNameOf(tested.param.label);
                         });

// A generator that cannot write its output says so and fails, and leaves no
// half-written file where the build expects the finished one.
TEST(Generators, FailWithoutLeavingPartialFiles) {
  TempFolder scratch;
  std::string missing = scratch.file("no/such/folder/out");
  std::string command = std::string("'") + HD_MAKE_MATERIAL + "' brick01 '" + missing + ".dds' '" + missing +
                        ".png' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  command = std::string("'") + HD_MAKE_MATERIAL + "' marble '" + scratch.file("a.dds") + "' '" +
            scratch.file("a.png") + "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0) << "unknown material";
  EXPECT_FALSE(fileExists(scratch.file("a.dds")));
  command = std::string("'") + HD_MAKE_FONT + "' '" + scratch.file("none.ttf") + "' '" + scratch.file("f.font") +
            "' '" + scratch.file("f.dds") + "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0) << "missing font";
  EXPECT_FALSE(fileExists(scratch.file("f.font")));
}

}  // namespace
