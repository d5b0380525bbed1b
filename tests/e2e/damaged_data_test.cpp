// The real program started with one of its data files damaged: missing,
// empty, cut to half its length, or replaced by random bytes of the same
// length. A file the program cannot do without gives the error box, naming
// the file, and exit status 1; a cache file is computed again and written
// whole; a file the demo loads without checking (model, light path, font)
// leaves a program that runs and closes normally. None of them may crash
// it or hang it.
//
// The test command runs a representative subset: every file once, the
// damage kinds in turn. HD_DAMAGE_TABLE=full, set when the test program
// lists its cases, gives the whole table:
//   HD_DAMAGE_TABLE=full build/tests/e2e/demo_damaged_data_tests
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "e2e/demo_session.h"
#include "image/volume_buffer.h"
#include "support/file_contents.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { Missing, Empty, Truncated, RandomBytes };
const char* const kDamageNames[] = {"Missing", "Empty", "Truncated", "RandomBytes"};

enum class Outcome {
  ErrorBox,    // "Error: ..." naming the file, exit status 1
  Runs,        // starts, draws, closes normally
  Recomputed,  // a cache: written again, byte for byte as before
};

struct DataFile {
  const char* path;  // relative to the program's working folder, as it names it
  Outcome outcome;
  // For shader files: with no section markers left the file is a shader
  // without programs, which the renderer accepts.
  bool emptyIsValid = false;
  // For files the demo runs without: a line on standard error names the
  // file whenever its load fails (for the font, only when it is missing: a
  // short font file loads the glyphs it holds).
  bool saysWhenDamaged = false;
};

const DataFile kFiles[] = {
    {"../Models/SimpleCastle/Map.tmdl", Outcome::Runs, false, true},
    {"lightPath.pth", Outcome::Runs, false, true},
    {"standard.shd", Outcome::ErrorBox, true},
    {"offset.shd", Outcome::ErrorBox, true},
    {"selfShadow.shd", Outcome::ErrorBox, true},
    {"offsetSelfShadow.shd", Outcome::ErrorBox, true},
    {"distance.shd", Outcome::ErrorBox, true},
    {"zOnly.shd", Outcome::ErrorBox, true},
    {"sky.shd", Outcome::ErrorBox, true},
    {"../Textures/brick01.dds", Outcome::ErrorBox},
    {"../Textures/laying_rock7.dds", Outcome::ErrorBox},
    {"../Textures/StoneWall_1-4.dds", Outcome::ErrorBox},
    {"../Textures/brick01Bump.png", Outcome::ErrorBox},
    {"../Textures/laying_rock7Bump.png", Outcome::ErrorBox},
    {"../Textures/StoneWall_1-4Bump.png", Outcome::ErrorBox},
    {"../Textures/Particle.png", Outcome::ErrorBox},
    {"../Textures/Fonts/Future.font", Outcome::Runs, false, true},
    {"../Textures/Fonts/Future.dds", Outcome::Runs, false, true},
    {"hzMap0.dds", Outcome::Recomputed},
    {"hzMap1.dds", Outcome::Recomputed},
    {"hzMap2.dds", Outcome::Recomputed},
    {"nMap.dds", Outcome::Recomputed},
};

struct Case {
  const DataFile* file;
  Damage damage;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.file->path << ", " << kDamageNames[static_cast<int>(c.damage)];
}

void PrintTo(Damage d, std::ostream* out) { *out << kDamageNames[static_cast<int>(d)]; }

std::vector<Case> cases() {
  const char* table = std::getenv("HD_DAMAGE_TABLE");
  bool full = table != nullptr && std::strcmp(table, "full") == 0;
  std::vector<Case> list;
  int index = 0;
  for (const DataFile& file : kFiles) {
    for (int d = 0; d < 4; d++) {
      if (full || (index + d) % 4 == 0) list.push_back({&file, static_cast<Damage>(d)});
    }
    index++;
  }
  return list;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name = fs::path(info.param.file->path).filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + kDamageNames[static_cast<int>(info.param.damage)];
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damages the file in place; the random bytes are the same on every run.
void damage(const fs::path& path, Damage kind) {
  std::string bytes = readWholeFile(path);
  ASSERT_FALSE(bytes.empty()) << path;
  switch (kind) {
    case Damage::Missing:
      fs::remove(path);
      break;
    case Damage::Empty:
      writeFile(path, "");
      break;
    case Damage::Truncated:
      writeFile(path, bytes.substr(0, bytes.size() / 2));
      break;
    case Damage::RandomBytes: {
      std::mt19937 random(static_cast<unsigned>(std::hash<std::string>()(path.filename().string())));
      for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
      writeFile(path, bytes);
      break;
    }
  }
}

bool damageLeavesAValidShader(const Case& c) {
  return c.file->emptyIsValid && (c.damage == Damage::Empty || c.damage == Damage::RandomBytes);
}

class DamagedData : public testing::TestWithParam<Case> {};

TEST_P(DamagedData, GivesTheErrorBoxOrRunsButNeverCrashes) {
  const Case& c = GetParam();
  DemoSession demo;
  fs::path file = demo.demoFolder() / c.file->path;

  if (c.file->outcome == Outcome::Recomputed) {
    // A first start makes the caches; the second finds this one damaged.
    ASSERT_TRUE(demo.start()) << demo.log();
    demo.keys("Escape");
    ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
    std::string good = readWholeFile(file);
    ASSERT_GT(good.size(), 128u) << file;
    damage(file, c.damage);
    ASSERT_TRUE(demo.start()) << demo.log();
    EXPECT_EQ(readWholeFile(file), good) << "the damaged cache was not written again";
    demo.keys("Escape");
    EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
    EXPECT_EQ(countOccurrences(demo.log(), "Error:"), 0) << demo.log();
    return;
  }

  damage(file, c.damage);
  bool started = demo.start();
  if (c.file->outcome == Outcome::Runs || damageLeavesAValidShader(c)) {
    ASSERT_TRUE(started) << demo.log();
    demo.settle();
    ASSERT_TRUE(demo.running()) << demo.log();
    demo.keys("Escape");
    EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
    EXPECT_EQ(countOccurrences(demo.log(), "Error:"), 0) << demo.log();
    if (c.file->outcome == Outcome::Runs && (c.damage == Damage::Missing || c.file->saysWhenDamaged)) {
      std::string said = "Could not load \"" + (demo.demoFolder() / c.file->path).string() + "\": ";
      EXPECT_EQ(countOccurrences(demo.log(), said), 1) << "nothing says " << said << "\n" << demo.log();
    }
    return;
  }

  // The box comes up during start-up and the program then closes itself,
  // with a status that says the start failed.
  EXPECT_EQ(demo.waitForExit(), 1) << demo.log();
  std::string log = demo.log();
  size_t box = log.find("Error:");
  ASSERT_NE(box, std::string::npos) << log;
  EXPECT_NE(log.find(c.file->path, box), std::string::npos)
      << "the error box does not name " << c.file->path << ":\n"
      << log;
  // Where the program looked, from where, and what was wrong there.
  std::string where = "(looked for " + fs::path(file).lexically_normal().string() + "; working folder " +
                      demo.demoFolder().string() + ")";
  EXPECT_NE(log.find(where, box), std::string::npos) << where << "\n" << log;
  const char* cause = c.damage == Damage::Missing ? ": no such file (" : ": not a valid ";
  EXPECT_NE(log.find(std::string(c.file->path) + "\"" + cause, box), std::string::npos) << cause << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedData, testing::ValuesIn(cases()), caseName);

// A damaged glyph table is not used, and said once with its cause.
struct FontCase {
  Damage damage;
  const char* cause;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << kDamageNames[static_cast<int>(c.damage)]; }

class DamagedFont : public testing::TestWithParam<FontCase> {};

TEST_P(DamagedFont, IsSaidWithItsCause) {
  DemoSession demo;
  damage(demo.demoFolder() / "../Textures/Fonts/Future.font", GetParam().damage);
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
  std::string said = "Could not load \"" + (demo.demoFolder() / "../Textures/Fonts/Future.font").string() +
                     "\": " + GetParam().cause;
  EXPECT_EQ(countOccurrences(demo.log(), said), 1) << said << "\n" << demo.log();
  EXPECT_EQ(countOccurrences(demo.log(), "the demo runs without text"), 1) << demo.log();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFont,
                         testing::Values(FontCase{Damage::Empty, "it holds 0 of a font's 5124 bytes"},
                                         FontCase{Damage::Truncated, "it holds 2562 of a font's 5124 bytes"},
                                         FontCase{Damage::RandomBytes,
                                                  "glyph record 0 is no rectangle of the font texture"}),
                         [](const testing::TestParamInfo<FontCase>& tested) {
                           return std::string(kDamageNames[static_cast<int>(tested.param.damage)]);
                         });

// The data views' shaders are optional, but each one missing is said, once
// for the run however many windows it has.
TEST(MissingViewShaders, AreEachSaidOnceAcrossWindows) {
  const char* const kViewShaders[] = {"viewHorizonSlice.shd", "viewLookup.shd", "viewNormals.shd",
                                      "viewDistanceCube.shd"};
  DemoSession demo;
  for (const char* shader : kViewShaders) fs::remove(demo.demoFolder() / shader);
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.chord("alt", "Return");
  ASSERT_TRUE(demo.waitForNewWindow()) << demo.log();
  demo.chord("alt", "Return");
  ASSERT_TRUE(demo.waitForNewWindow()) << demo.log();
  // Every view drawn once, then the lit frame again.
  demo.keys("F2 F2 F2 F2 F2 F2 F2 F2 F2");
  ASSERT_TRUE(demo.running()) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
  for (const char* shader : kViewShaders) {
    std::string said = "Could not load \"" + (demo.demoFolder() / shader).string() +
                       "\": No such file or directory; the view ";
    EXPECT_EQ(countOccurrences(demo.log(), said), 1) << said << "\n" << demo.log();
  }
}

// A data file the demo runs without, found to be a folder: said so, not
// called damaged.
TEST(DataFolder, AModelPathThatIsAFolderIsSaidToBeOne) {
  DemoSession demo;
  fs::path model = demo.demoFolder() / "../Models/SimpleCastle/Map.tmdl";
  fs::remove(model);
  fs::create_directory(model);
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
  std::string said = "Could not load \"" + (demo.demoFolder() / "../Models/SimpleCastle/Map.tmdl").string() +
                     "\": a folder, not a file; ";
  EXPECT_EQ(countOccurrences(demo.log(), said), 1) << demo.log();
}

// Whole, valid volume files of another shape than the program computes: a
// cache that is not exactly what would be computed is computed again.
TEST(CacheShape, ACacheOfAnotherShapeIsComputedAgain) {
  struct Shape {
    const char* file;
    int width, height, depth, format;
    bool mipmaps;
  };
  const Shape shapes[] = {
      {"hzMap0.dds", 64, 64, 1, FORMAT_I8, false},
      {"hzMap1.dds", 32, 32, 16, FORMAT_I8, false},
      {"hzMap2.dds", 64, 64, 16, FORMAT_I8, true},
      {"nMap.dds", 128, 128, 128, FORMAT_RGBA8, false},
  };
  DemoSession demo;
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  std::string good[4];
  for (int i = 0; i < 4; i++) {
    fs::path cache = demo.demoFolder() / shapes[i].file;
    good[i] = readWholeFile(cache);
    ASSERT_GT(good[i].size(), 128u) << cache;
    const Shape& shape = shapes[i];
    int bytes = shape.width * shape.height * shape.depth * (shape.format == FORMAT_RGBA8 ? 4 : 1);
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    std::memset(pixels, 100, static_cast<size_t>(bytes));
    VolumeBuffer wrong;
    // A chain is grown from level 0, so the block holds every level it claims.
    wrong.setPixels(pixels, shape.width, shape.height, shape.depth, shape.format, true, false);
    if (shape.mipmaps) {
      ASSERT_TRUE(wrong.buildMipmaps());
    }
    ASSERT_TRUE(wrong.saveDDS(cache.c_str())) << cache;
  }
  ASSERT_TRUE(demo.start()) << demo.log();
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(readWholeFile(demo.demoFolder() / shapes[i].file), good[i])
        << shapes[i].file << " was used as it was";
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();
}

// The settings file damaged the same ways reads as the defaults, and the
// program writes it whole at exit.
class DamagedSettings : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSettings, ReadAsDefaultsAndWrittenWholeAtExit) {
  DemoSession demo;
  fs::path settings = demo.configFolder() / "horizon-demo" / "registry.reg";
  fs::create_directories(settings.parent_path());
  // Values that differ from the defaults, so a file that was read shows.
  writeFile(settings,
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarsel]\n"
            "\"MouseSpeed\"=dword:00000009\n\"InvertMouse\"=dword:00000000\n"
            "\"ShowFPS\"=dword:00000000\n\"Width\"=dword:00000280\n\"Height\"=dword:000001e0\n"
            "\"RefreshRate\"=dword:0000003c\n");
  damage(settings, GetParam());
  if (GetParam() == Damage::Truncated) {
    // A cut at a line end, or within a number, can leave a shorter file
    // that is still well formed; cut inside the last value's name.
    std::string cut = readWholeFile(settings);
    size_t equals = cut.rfind('=');
    ASSERT_NE(equals, std::string::npos);
    writeFile(settings, cut.substr(0, equals - 2));
  }
  ASSERT_TRUE(demo.start()) << demo.log();
  demo.keys("Escape");
  EXPECT_EQ(demo.waitForExit(), 0) << demo.log();

  std::string saved = demo.settingsText();
  for (const char* line :
       {"\"MouseSpeed\"=dword:00000005", "\"InvertMouse\"=dword:00000001", "\"ShowFPS\"=dword:00000001",
        "\"Fullscreen\"=dword:00000000", "\"Width\"=dword:00000400", "\"Height\"=dword:00000300",
        "\"RefreshRate\"=dword:00000055", "\"WindowedLeft\"=dword:", "\"WindowedRight\"=dword:",
        "\"WindowedTop\"=dword:", "\"WindowedBottom\"=dword:"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " missing from:\n" << saved;
  }
}

// Each damaged settings file met is kept, none overwriting the one before.
TEST(DamagedSettingsKept, ASecondDamagedFileIsKeptBesideTheFirst) {
  DemoSession demo;
  fs::path settings = demo.configFolder() / "horizon-demo" / "registry.reg";
  fs::create_directories(settings.parent_path());
  const std::string damaged[] = {"first damaged settings\n", "second damaged settings\n"};
  for (const std::string& bytes : damaged) {
    writeFile(settings, bytes);
    ASSERT_TRUE(demo.start()) << demo.log();
    demo.keys("Escape");
    ASSERT_EQ(demo.waitForExit(), 0) << demo.log();
  }
  EXPECT_EQ(readWholeFile(settings.string() + ".malformed"), damaged[0]);
  EXPECT_EQ(readWholeFile(settings.string() + ".malformed.2"), damaged[1]);
  EXPECT_EQ(countOccurrences(demo.log(), "it was kept as " + settings.string() + ".malformed.2"), 1)
      << demo.log();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSettings,
                         testing::Values(Damage::Missing, Damage::Empty, Damage::Truncated, Damage::RandomBytes),
                         [](const testing::TestParamInfo<Damage>& tested) {
                           return std::string(kDamageNames[static_cast<int>(tested.param)]);
                         });

}  // namespace
