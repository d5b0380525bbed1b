// The translated-shader cache: what it keeps comes back as it was, any
// change of the key misses, a damaged entry is translated again and
// replaced, a folder that cannot be written is said once, and pruning
// keeps what is used and nothing else of its own.
#include "platform/d3dx9/shader_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/d3dx9/d3dx9.h"
#include "platform/d3dx9/hlsl_compiler.h"
#include "platform/d3dx9/translation_wire.h"

namespace {

namespace fs = std::filesystem;
using d3dx9::CompiledShader;
using d3dx9::HlslOptions;
using d3dx9::ShaderCache;
using d3dx9::TranslationOutcome;

// Has a matrix and an array so that a translation yields a constant table worth comparing, not
// just GLSL.
constexpr const char* kSource =
    "float4x4 worldViewProj;\n"
    "float4 tint[2];\n"
    "float4 main(float4 p : POSITION) : POSITION { return mul(p, worldViewProj) * tint[1]; }\n";

// The source never uses SCALE. The define is there so that the options hold one, which the key
// test then changes. Each call builds a fresh value, so callers may alter theirs freely.
HlslOptions vertexOptions() {
  HlslOptions options;
  EXPECT_TRUE(d3dx9::parseCompileProfile("vs_3_0", options.profile));
  options.defines = {{"SCALE", "2"}};
  return options;
}

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncation leaves no tail of a longer entry behind. The temporary stream closes at the end of
// the statement, so the bytes are in the file before the next load.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Compares the GLSL, the stage and version, and each constant field by field, in order. The sizes
// are compared first because the loop indexes both lists with one counter.
bool sameShader(const CompiledShader& a, const CompiledShader& b) {
  if (a.glsl != b.glsl || a.constants.stage != b.constants.stage || a.constants.version != b.constants.version ||
      a.constants.constants.size() != b.constants.constants.size())
    return false;
  for (std::size_t i = 0; i < a.constants.constants.size(); ++i) {
    const auto &x = a.constants.constants[i], &y = b.constants.constants[i];
    if (x.name != y.name || x.registerSet != y.registerSet || x.registerIndex != y.registerIndex ||
        x.registerCount != y.registerCount || x.parameterClass != y.parameterClass || x.type != y.type ||
        x.rows != y.rows || x.columns != y.columns || x.elements != y.elements)
      return false;
  }
  return true;
}

class ShaderCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shader_cache_test.XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. folder is set only once that has worked.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The cache in use is process-wide, so it is turned off before its folder goes; otherwise the
    // next test's compiles would still use it.
    d3dx9UseShaderCache(nullptr);
    fs::remove_all(folder);
  }
  // A translation through compileHlsl, which must succeed.
  CompiledShader compile(const HlslOptions& options = vertexOptions()) {
    // Goes through whatever cache is turned on at that moment, so the same call serves as the
    // uncached reference and as the cached compile.
    CompiledShader out;
    std::string errors;
    EXPECT_TRUE(d3dx9::compileHlsl(kSource, options, out, errors)) << errors;
    return out;
  }
  fs::path folder;
};

TEST_F(ShaderCacheTest, AProgramTranslatedOnceComesBackTheSameFromItsEntry) {
  // Compiled before the cache is turned on, so this result comes from the translator itself.
  CompiledShader uncached = compile();
  ASSERT_FALSE(uncached.glsl.empty());
  ASSERT_FALSE(uncached.constants.constants.empty());
  d3dx9UseShaderCache(folder.c_str());
  CompiledShader first = compile();
  EXPECT_TRUE(sameShader(first, uncached));
  // A second cache object on the same folder. Folder, translator version and key alone decide the
  // path, so it finds the entry that the compile wrote.
  ShaderCache cache(folder.string(), d3dx9::translatorVersion());
  std::string key = d3dx9::encodeRequest(kSource, vertexOptions());
  ASSERT_TRUE(fs::exists(cache.entryPath(key)));
  // Exactly one file: the write must leave no temporary next to the entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // What the entry holds is what comes back: an entry written with other
  // GLSL for the key is what the next compile returns.
  TranslationOutcome planted;
  planted.compiled = true;
  planted.shader = first;
  planted.shader.glsl += "// from the cache\n";
  std::string reason;
  ASSERT_TRUE(cache.store(key, planted, reason)) << reason;
  // The added comment line exists only in the planted entry, so a fresh translation could not
  // produce this result.
  EXPECT_TRUE(sameShader(compile(), planted.shader));
}

TEST_F(ShaderCacheTest, AnyChangeOfSourceOptionsFlagsOrTranslatorMisses) {
  const std::string version = "translator A";
  ShaderCache cache(folder.string(), version);
  TranslationOutcome kept;
  kept.compiled = true;
  kept.shader.glsl = "void main() {}\n";
  std::string reason;
  const std::string key = d3dx9::encodeRequest(kSource, vertexOptions());
  ASSERT_TRUE(cache.store(key, kept, reason)) << reason;
  TranslationOutcome found;
  // The unchanged key must hit first; without that, the misses below would prove nothing.
  ASSERT_TRUE(cache.load(key, found));
  EXPECT_TRUE(sameShader(found.shader, kept.shader));

  struct Case {
    const char* what;
    std::string source;
    HlslOptions options;
    std::string version;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    // Every case starts from the stored key and version and changes one thing, so a wrong hit
    // points to the one input that the key leaves out.
    Case c{what, kSource, vertexOptions(), version};
    change(c);
    cases.push_back(c);
  };
  add("source", [](Case& c) { c.source += " "; });
  // Turns vs_3_0 into vs_2_0.
  add("profile", [](Case& c) {
    c.options.profile.minor = 0;
    c.options.profile.major = 2;
  });
  add("entry point", [](Case& c) { c.options.entryPoint = "vertexMain"; });
  add("flags", [](Case& c) { c.options.flags = D3DXSHADER_DEBUG; });
  add("row-major packing", [](Case& c) { c.options.rowMajorMatrices = true; });
  add("defines", [](Case& c) { c.options.defines[0].second = "3"; });
  add("translator version", [](Case& c) { c.version = "translator B"; });
  for (const Case& c : cases) {
    // A new object on the same folder each time, because the translator version is set when the
    // cache is constructed and is not part of the encoded request.
    ShaderCache other(folder.string(), c.version);
    TranslationOutcome none;
    EXPECT_FALSE(other.load(d3dx9::encodeRequest(c.source, c.options), none)) << c.what;
  }
}

TEST_F(ShaderCacheTest, ADamagedOrTruncatedEntryIsTranslatedAgainAndReplaced) {
  d3dx9UseShaderCache(folder.c_str());
  CompiledShader good = compile();
  ShaderCache cache(folder.string(), d3dx9::translatorVersion());
  const std::string key = d3dx9::encodeRequest(kSource, vertexOptions());
  const fs::path entry = cache.entryPath(key);
  const std::string intact = readFile(entry);
  // The damage done below takes the middle byte, the last byte and shorter prefixes, which needs a
  // file of some length.
  ASSERT_GT(intact.size(), 64u);
  // Another program's entry under this one's name.
  HlslOptions otherOptions = vertexOptions();
  otherOptions.entryPoint = "other";
  std::string foreign;
  {
    TranslationOutcome outcome;
    outcome.compiled = true;
    outcome.shader.glsl = "void main() {}\n";
    std::string reason;
    // This entry is whole and valid for its own key. Copied under the other name, it can be
    // refused only by comparing the key, since a check of its bytes alone would accept it.
    ASSERT_TRUE(cache.store(d3dx9::encodeRequest(kSource, otherOptions), outcome, reason));
    foreign = readFile(cache.entryPath(d3dx9::encodeRequest(kSource, otherOptions)));
  }
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = intact;
  // Flips one bit in the middle and leaves the length as it was, so a size check alone would not
  // notice.
  flipped[flipped.size() / 2] ^= 0x20;
  std::string flippedChecksum = intact;
  flippedChecksum.back() ^= 1;
  const Case cases[] = {
      {"a changed byte", flipped},
      {"a changed checksum", flippedChecksum},
      {"truncated to half", intact.substr(0, intact.size() / 2)},
      {"truncated by one byte", intact.substr(0, intact.size() - 1)},
      {"empty", ""},
      {"another key's entry", foreign},
  };
  for (const Case& c : cases) {
    writeFile(entry, c.bytes);
    TranslationOutcome none;
    // Loading directly first shows that the damage is detected. The compile after it would return
    // a good shader either way.
    EXPECT_FALSE(cache.load(key, none)) << c.what;
    EXPECT_TRUE(sameShader(compile(), good)) << c.what;
    // Byte equality also means that an entry depends on nothing but the request and its
    // translation; writing a time or a process id into it would break this.
    EXPECT_EQ(readFile(entry), intact) << c.what << ": the entry is written anew";
  }
}

TEST_F(ShaderCacheTest, AFolderThatCannotBeWrittenStillTranslatesAndIsSaidOnce) {
  // Below a plain file: no folder can be made there, whoever runs the test.
  writeFile(folder / "file", "not a folder");
  fs::path unwritable = folder / "file" / "cache";
  CompiledShader uncached = compile();
  // Turned on before stderr is captured, so the message has to come from one of the compiles and
  // not from this call.
  d3dx9UseShaderCache(unwritable.c_str());
  ::testing::internal::CaptureStderr();
  CompiledShader first = compile();
  CompiledShader second = compile();
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(sameShader(first, uncached));
  EXPECT_TRUE(sameShader(second, uncached));
  const std::string message = unwritable.string() + " cannot be written";
  std::size_t at = said.find(message);
  ASSERT_NE(at, std::string::npos) << said;
  // The second search starts behind the first match and leaves out the path, so a repeat fails
  // whichever path it names.
  EXPECT_EQ(said.find("cannot be written", at + message.size()), std::string::npos) << "said once: " << said;
}

// An entry for the n-th program of a cache, holding about `bytes` of GLSL,
// last used `daysAgo` days ago.
fs::path storeEntry(const ShaderCache& cache, int n, std::size_t bytes, int daysAgo) {
  TranslationOutcome outcome;
  outcome.compiled = true;
  outcome.shader.glsl = std::string(bytes, 'x');
  // The number is appended to the source only to give each entry its own key. The text is never
  // compiled, so it need not be valid HLSL.
  const std::string key = d3dx9::encodeRequest(kSource + std::to_string(n), vertexOptions());
  std::string reason;
  EXPECT_TRUE(cache.store(key, outcome, reason)) << reason;
  fs::path path = cache.entryPath(key);
  // The file time stands for the last use. It has to be set after the store, because writing the
  // file sets it to the present.
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * daysAgo));
  return path;
}

TEST_F(ShaderCacheTest, PruningRemovesLongUnusedEntriesThenTheLeastRecentlyUsedPastTheBound) {
  ShaderCache cache(folder.string(), "translator A");
  ShaderCache older(folder.string(), "translator B");
  // Written under another translator version but in the same folder, so its removal shows that
  // pruning is not limited to the entries of its own version.
  fs::path unused = storeEntry(older, 0, 1000, 40);
  fs::path leastRecent = storeEntry(cache, 1, 1000, 10);
  fs::path recent = storeEntry(cache, 2, 1000, 5);
  fs::path newest = storeEntry(cache, 3, 1000, 0);
  // What the cache did not write stays, however old; a temporary goes only
  // once no writer can still be busy with it.
  fs::path texture = folder / "hzMap0.dds", lookalike = folder / "shader-notes.cache";
  fs::path abandoned = leastRecent.string() + ".tmp.123.0", writing = recent.string() + ".tmp.456.1";
  // All four files get the present time here. The next loop sets three of them back by 40 days, so
  // writing stays fresh and counts as a temporary still in use.
  for (const fs::path& path : {texture, lookalike, abandoned, writing}) writeFile(path, "bytes");
  for (const fs::path& path : {texture, lookalike, abandoned})
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));

  d3dx9::ShaderCacheLimits limits;
  limits.unusedFor = std::chrono::hours(24 * 30);
  // Room for exactly two entries. The 40-day entry goes by age, past the limit of 30. The three
  // that are left are one too many, so the one last used 10 days ago goes although it is within
  // the age limit.
  limits.totalBytes = fs::file_size(recent) + fs::file_size(newest);
  cache.prune(limits);
  EXPECT_FALSE(fs::exists(unused)) << "unused for 40 days, written by another translator";
  EXPECT_FALSE(fs::exists(leastRecent)) << "the least recently used, past the bound";
  EXPECT_FALSE(fs::exists(abandoned));
  for (const fs::path& path : {recent, newest, texture, lookalike, writing})
    EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(ShaderCacheTest, AnEntryReadBackIsUsedAndOutlastsPruningWhenTheCacheIsTurnedOn) {
  ShaderCache cache(folder.string(), d3dx9::translatorVersion());
  // Stored 40 days back and then left alone, so that turning the cache on has something to remove.
  fs::path forgotten = storeEntry(cache, 0, 100, 40);
  d3dx9UseShaderCache(folder.c_str());
  compile();
  // Turned off so that the steps below act on the entry through the cache object alone.
  d3dx9UseShaderCache(nullptr);
  fs::path kept = cache.entryPath(d3dx9::encodeRequest(kSource, vertexOptions()));
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_FALSE(fs::exists(forgotten)) << "turning the cache on prunes it";

  // Set back to the age at which the forgotten entry was removed above, so only the load that
  // follows can save this one.
  fs::last_write_time(kept, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  TranslationOutcome found;
  // A successful load counts as a use and renews the file's time, which is what the pruning below
  // goes by.
  ASSERT_TRUE(cache.load(d3dx9::encodeRequest(kSource, vertexOptions()), found));
  cache.prune();
  EXPECT_TRUE(fs::exists(kept)) << "read back just now";
}

}  // namespace
