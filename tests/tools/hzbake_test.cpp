// The horizon-map baker end to end: the program run on files, its outputs
// read back with the image library.
#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "precompute/horizon_map.h"
#include "precompute/lookup_cube.h"
#include "support/argument_list.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "tools/common/dxt_dds.h"
#include "tools/run_tree.h"

// Passed on to posix_spawn, so the baker inherits the environment of the tests.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// status is the exit code, or 128 plus the signal's number as a shell reports it; it stays -1 when
// the program could not be started, which no exit code equals.
struct BakerRun {
  int status = -1;
  std::string out, err;
};

// Starts hzbake with args, its standard output and error going to files;
// with unprivileged, as a user who owns none of the files when the tests
// run as root, so that permissions hold for it.
pid_t startBaker(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                 bool unprivileged = false) {
  std::vector<std::string> all;
  // setpriv replaces itself with the baker, so the pid returned is the baker's own and its exit
  // status arrives unchanged. Without root the prefix is left out: file permissions already hold
  // for an ordinary user.
  if (unprivileged && geteuid() == 0)
    all = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  all.push_back(HD_HZBAKE);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = argumentList(all);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The files are opened in the child before the program starts, thus still with the tests' own
  // rights, even when setpriv then drops them. O_TRUNC clears the text of an earlier run in the
  // same folder.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // posix_spawn returns an error number and leaves pid unspecified on failure, so pid is set back
  // to -1 for the callers' pid > 0 checks. It does not search PATH either, hence the full path of
  // setpriv.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs hzbake with args; standard output and error are collected.
BakerRun runBaker(const TempFolder& dir, const std::vector<std::string>& args, bool unprivileged = false) {
  // The names are the same for each run in a folder, so the next run overwrites them; the texts
  // are therefore copied into the result before returning.
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  BakerRun run;
  if (pid_t pid = startBaker(args, out, err, unprivileged); pid > 0) {
    int status;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  auto text = [](const std::string& path) {
    std::vector<unsigned char> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  run.out = text(out);
  run.err = text(err);
  return run;
}

// Heights by texel(x, y): 8-bit unless words.
template <typename Texel>
std::vector<uint16_t> heightsOf(int w, int h, Texel texel) {
  // Row after row, texel (x, y) at y * w + x, the layout writePng and the image helpers read.
  // Values are cut to 16 bits.
  std::vector<uint16_t> v(size_t(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) v[size_t(y) * w + x] = static_cast<uint16_t>(texel(x, y));
  return v;
}

// What a PNG carries besides its heights.
struct PngExtras {
  // The tests fill this with designated initializers, which must follow the order of declaration,
  // so moving a field breaks those that name several.
  bool colour = false;      // RGB with the gray in every channel
  int alpha = -1;           // 0 ... 255 (times 257 in 16 bits): an alpha channel of that value
  bool gamma = false;       // a gAMA chunk of 1.0
  bool background = false;  // a white bKGD chunk
};

// A gray PNG of 8 or 16 bits, or one with the extras.
void writePng(const std::string& path, int w, int h, const std::vector<uint16_t>& values, int bits,
              PngExtras extras = {}) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A failed ASSERT leaves this helper alone, not the test that called it; the test goes on with
  // the failure recorded.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  const bool alpha = extras.alpha >= 0;
  const int type = extras.colour ? (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB)
                                 : (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY);
  png_set_IHDR(png, info, w, h, bits, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The fixed-point form counts in units of 1/100000, so 100000 is a gamma of 1.0. This and the
  // background must be set before png_write_info, which writes the chunks ahead of the texels.
  if (extras.gamma) png_set_gAMA_fixed(png, info, 100000);
  if (extras.background) {
    png_color_16 white = {};
    // Which members libpng writes depends on the colour type, so gray and the three colours are
    // all set, to the largest sample of the bit depth.
    white.red = white.green = white.blue = white.gray = uint16_t(bits == 16 ? 65535 : 255);
    png_set_bKGD(png, info, &white);
  }
  png_write_info(png, info);
  const int gray = extras.colour ? 3 : 1;
  const int channels = gray + (alpha ? 1 : 0);
  // One packed row: 64 texels of RGBA in 8 bits take 64 * 4 * 1 = 256 bytes, in 16 bits twice
  // that.
  std::vector<unsigned char> row(size_t(w) * channels * (bits / 8));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      for (int c = 0; c < channels; c++) {
        // The colour channels repeat the height and the last channel is the alpha. The factor 257
        // spreads a byte over 16 bits: 128 becomes 32896, which is 0x8080, the same fraction of
        // full scale.
        const uint16_t v = c < gray ? values[size_t(y) * w + x]
                                    : uint16_t(extras.alpha * (bits == 16 ? 257 : 1));
        const size_t at = (size_t(x) * channels + c) * (bits / 8);
        if (bits == 16) {
          // PNG stores 16-bit samples with the high byte first.
          row[at] = uint8_t(v >> 8);
          row[at + 1] = uint8_t(v);
        } else {
          row[at] = uint8_t(v);
        }
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// An owned FORMAT_I8 image of the values.
void grayImage(ImageBuffer& image, int w, int h, const std::vector<uint16_t>& values) {
  // The bytes come from malloc and belong to the image after setPixels, so they are not freed
  // here.
  auto* bytes = static_cast<unsigned char*>(std::malloc(values.size()));
  for (size_t i = 0; i < values.size(); i++) bytes[i] = uint8_t(values[i]);
  image.setPixels(bytes, w, h, FORMAT_I8, true, false);
}

// As grayImage, but with the height repeated in three bytes, so that each colour channel holds the
// same value.
void rgbImage(ImageBuffer& image, int w, int h, const std::vector<uint16_t>& values) {
  auto* bytes = static_cast<unsigned char*>(std::malloc(values.size() * 3));
  for (size_t i = 0; i < values.size(); i++)
    bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = uint8_t(values[i]);
  image.setPixels(bytes, w, h, FORMAT_RGB8, true, false);
}

// The texel in column k and row j of direction slice d; slices follow one another, one byte a
// texel. In a 64 x 64 map (9, 20, 0) is byte 20 * 64 + 9 = 1289. The indices must lie inside the
// volume.
unsigned char at(const VolumeBuffer& v, int k, int j, int d) {
  return v.pixels[(size_t(d) * v.height + j) * v.width + k];
}

// A copy, so it outlives the temporary maps the tests pass. The braces pick the vector's
// iterator-pair constructor, because pointers do not convert to unsigned char.
std::vector<unsigned char> volumeBytes(const VolumeBuffer& v) {
  return {v.pixels, v.pixels + size_t(v.width) * v.height * v.depth};
}

// The byte of a horizon at `rise` height steps seen `distance` texels away.
int horizonByte(double rise, double distance, float scale) {
  // The sine of the elevation angle, scaled to 255 and cut, not rounded. A rise of 10 at distance
  // 1 and scale 0.12 has slope 1.2, sine 1.2 / sqrt(2.44) = 0.768, times 255 is 195.9, so the byte
  // is 195. The rise counts 8-bit height steps; a 16-bit step is 1/257 of one.
  float slope = static_cast<float>(rise / distance);
  return static_cast<int>(std::sin(std::atan(double(slope * scale))) * 255);
}

// The library called in this process must give the same file as the program, header included. A
// change to the baker's defaults, to its reading of heights or to its writer shows up here as
// differing bytes.
TEST(HzbakeTest, WritesTheDemosCachesByteForByte) {
  // The demo reads each height map with load(path, true, 0), bakes 64 x 64 x
  // 16 at the material's scale and writes the volume with saveDDS.
  const struct {
    const char* heights;
    float scale;
  } materials[] = {{"brick01Bump", 0.12f}, {"laying_rock7Bump", 0.16f}, {"StoneWall_1-4Bump", 0.16f}};
  TempFolder dir;
  for (const auto& m : materials) {
    const std::string input = runTreeFile(std::string("Textures/") + m.heights + ".png");
    ImageBuffer heights;
    ASSERT_TRUE(heights.load(input.c_str(), true, 0)) << input;
    VolumeBuffer cache;
    ASSERT_TRUE(computeHorizonMap(cache, heights, 64, 64, 16, m.scale));
    const std::string cachePath = dir.file("hzMap.dds");
    ASSERT_TRUE(cache.saveDDS(cachePath.c_str()));

    // %g prints 0.12f as 0.12, and the program has to read that back as the same float; a scale
    // needing more than six digits would lose some and bake different slopes.
    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", m.scale);
    // The input lies in the run tree and the output goes beside its input by default, so --output
    // keeps the run tree untouched.
    BakerRun run = runBaker(dir, {"--size", "64x64", "--directions", "16", "--height-scale", scale, "--output",
                                  dir.file(""), input});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFileBytes(dir.file(std::string(m.heights) + ".hz.dds")), readFileBytes(cachePath))
        << m.heights;
  }
}

TEST(HzbakeTest, ReadsEveryKindOfInput) {
  TempFolder dir;
  // A 64 x 64 map with a spike of 10 steps at (10, 20), in 8 and 16 bits.
  auto spike = [](int x, int y) { return x == 10 && y == 20 ? 10 : 0; };
  const std::vector<uint16_t> bytes = heightsOf(64, 64, spike);
  // Times 257, so that both depths describe the same heights: 10 of 255 and 2570 of 65535 are the
  // same fraction.
  const std::vector<uint16_t> words = heightsOf(64, 64, [&](int x, int y) { return spike(x, y) * 257; });
  writePng(dir.file("gray8.png"), 64, 64, bytes, 8);
  writePng(dir.file("gray16.png"), 64, 64, words, 16);
  writePng(dir.file("rgb8.png"), 64, 64, bytes, 8, {.colour = true});
  writePng(dir.file("rgb16.png"), 64, 64, words, 16, {.colour = true});
  ImageBuffer image;
  grayImage(image, 64, 64, bytes);
  ASSERT_TRUE(image.saveTGA(dir.file("gray.tga").c_str(), true));
  rgbImage(image, 64, 64, bytes);
  ASSERT_TRUE(image.saveDDS(dir.file("rgb.dds").c_str(), true));
  ASSERT_TRUE(image.saveTGA(dir.file("rgb.tga").c_str(), true));

  // The spike seen from one texel away along each axis, and from two.
  const int near = horizonByte(10, 1, 0.12f), far = horizonByte(10, 2, 0.12f);
  // The literal values pin horizonByte itself; otherwise an error in its formula shared with the
  // baker would go unnoticed. At two texels the slope is 0.6, the sine 0.514 and the byte 131.
  ASSERT_EQ(near, 195);
  ASSERT_EQ(far, 131);
  for (const char* name :
       {"gray8.png", "gray16.png", "rgb8.png", "rgb16.png", "gray.tga", "rgb.tga", "rgb.dds"}) {
    // One run for each file, because rgb.tga and rgb.dds both bake to rgb.hz.dds; the output is
    // read before the next run replaces it.
    BakerRun run = runBaker(dir, {"--size", "64x64", dir.file(name)});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    std::string stem = name;
    stem.resize(stem.find('.'));
    VolumeBuffer map;
    ASSERT_TRUE(map.loadDDS(dir.file(stem + ".hz.dds").c_str())) << name;
    ASSERT_EQ(map.width, 64);
    ASSERT_EQ(map.depth, 16);
    // The 16 slices go round the full circle from +x, so 0, 4, 8 and 12 look along +x, +y, -x and
    // -y. Each texel read lies on the opposite side of the spike: (9, 20) looks along +x to reach
    // (10, 20).
    EXPECT_EQ(at(map, 9, 20, 0), near) << name << ": +x";
    EXPECT_EQ(at(map, 11, 20, 8), near) << name << ": -x";
    EXPECT_EQ(at(map, 10, 19, 4), near) << name << ": +y";
    EXPECT_EQ(at(map, 10, 21, 12), near) << name << ": -y";
    EXPECT_EQ(at(map, 8, 20, 0), far) << name;
    // From the top of the spike nothing is higher, and a ray that wraps round to it meets its own
    // height, so the horizon is 0.
    EXPECT_EQ(at(map, 10, 20, 0), 0) << name;
  }

  // Sizes: 300 x 200 and 2 x 2 (quarter size, at least 1), and a flat DXT1 map.
  struct Sized {
    // Without --size each side is a quarter of the input's: 300 x 200 gives 75 x 50. For 2 the
    // quarter would be 0, so 1 is expected.
    const char* name;
    int w, h, outW, outH;
  } sized[] = {{"odd.png", 300, 200, 75, 50}, {"tiny.png", 2, 2, 1, 1}};
  for (const Sized& s : sized) {
    writePng(dir.file(s.name), s.w, s.h,
             heightsOf(s.w, s.h, [](int x, int y) { return (x * 31 + y * 17) % 256; }), 8);
    BakerRun run = runBaker(dir, {dir.file(s.name)});
    ASSERT_EQ(run.status, 0) << s.name << ": " << run.err;
    std::string stem = s.name;
    stem.resize(stem.find('.'));
    VolumeBuffer map;
    ASSERT_TRUE(map.loadDDS(dir.file(stem + ".hz.dds").c_str()));
    EXPECT_EQ(map.width, s.outW) << s.name;
    EXPECT_EQ(map.height, s.outH) << s.name;
  }
  std::vector<uint8_t> flat(16 * 16 * 4, 90);
  // The fourth byte of each texel is alpha; it is set to opaque, leaving the colour at a level 90.
  for (size_t i = 3; i < flat.size(); i += 4) flat[i] = 255;
  const std::vector<uint8_t> dxt = encodeDxt1Dds(buildRgbaMipChain(flat, 16), 16);
  writeFileBytes(dir.file("flat.dds"), dxt);
  // 51234 is not a multiple of 257, so it falls between two 8-bit heights; even so a level map
  // must give no horizon at all.
  writePng(dir.file("flat16.png"), 40, 24, heightsOf(40, 24, [](int, int) { return 51234; }), 16);
  for (const char* stem : {"flat", "flat16"}) {
    // The character at index 4 tells the two apart: for flat it is the terminating zero, which
    // picks .dds, for flat16 it is the digit 1, which picks .png.
    BakerRun run = runBaker(dir, {"--size", "8x8", dir.file(std::string(stem) + (stem[4] ? ".png" : ".dds"))});
    ASSERT_EQ(run.status, 0) << stem << ": " << run.err;
    VolumeBuffer map;
    ASSERT_TRUE(map.loadDDS(dir.file(std::string(stem) + ".hz.dds").c_str()));
    for (unsigned char b : volumeBytes(map)) ASSERT_EQ(b, 0) << stem;
  }
}

// A 2D DDS file of luminance: the header's pixel format as given, then the
// texels.
std::vector<unsigned char> luminanceDds(int w, int h, uint32_t flags, uint32_t bits, uint32_t mask,
                                        uint32_t alphaMask, uint32_t fourCC,
                                        const std::vector<unsigned char>& texels) {
  // The header takes 128 bytes: the 4 of the magic number and a structure of 124. The vector
  // starts out as zeros, so fields not put below, such as pitch and mip count, stay 0.
  std::vector<unsigned char> file(128 + texels.size());
  std::copy(texels.begin(), texels.end(), file.begin() + 128);
  // Writes a 32-bit field with the low byte first, as DDS files hold it; 0x20534444 thus comes out
  // as the letters DDS and a space.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) file[at + i] = uint8_t(v >> (8 * i));
  };
  put(0, 0x20534444);
  put(4, 124);
  put(8, 0x1007);
  put(12, uint32_t(h));
  put(16, uint32_t(w));
  // The pixel format is a structure of 32 bytes within the header, starting with its own size. Its
  // luminance mask goes where a colour format has the red mask.
  put(76, 32);
  put(80, flags);
  put(84, fourCC);
  put(88, bits);
  put(92, mask);
  put(104, alphaMask);
  put(108, 0x1000);
  return file;
}

TEST(HzbakeTest, ReadsLuminanceDdsAsHeights) {
  TempFolder dir;
  const std::vector<uint16_t> heights = heightsOf(32, 32, [](int x, int y) { return (x * 37 + y * 11) % 256; });
  writePng(dir.file("gray.png"), 32, 32, heights, 8);
  std::vector<unsigned char> bytes, words, pairs;
  for (size_t i = 0; i < heights.size(); i++) {
    bytes.push_back(uint8_t(heights[i]));
    const uint16_t word = uint16_t(heights[i] * 257);
    // Low byte first, unlike the PNG rows. The word is the byte times 257, so all the readable
    // files carry the same heights as gray.png.
    words.insert(words.end(), {uint8_t(word), uint8_t(word >> 8)});
    // The alpha changes from texel to texel, so if it leaked into the heights the map would differ
    // from the gray one.
    pairs.insert(pairs.end(), {uint8_t(heights[i]), uint8_t(i * 13)});  // alpha, ignored
  }
  constexpr uint32_t kLuminance = 0x20000, kAlpha = 0x1, kFourCC = 0x4;
  writeFileBytes(dir.file("l8.dds"), luminanceDds(32, 32, kLuminance, 8, 0xFF, 0, 0, bytes));
  writeFileBytes(dir.file("l16.dds"), luminanceDds(32, 32, kLuminance, 16, 0xFFFF, 0, 0, words));
  writeFileBytes(dir.file("a8l8.dds"), luminanceDds(32, 32, kLuminance | kAlpha, 16, 0xFF, 0xFF00, 0, pairs));
  // Here the format is given by a number in the fourCC field, with bit count and masks left at 0,
  // so a reader that looks at the masks alone cannot recognize it.
  writeFileBytes(dir.file("l8_by_number.dds"), luminanceDds(32, 32, kFourCC, 0, 0, 0, 50, bytes));
  writeFileBytes(dir.file("a4l4.dds"), luminanceDds(32, 32, kLuminance | kAlpha, 8, 0x0F, 0xF0, 0, bytes));
  // One byte short of the texels the header promises, to be refused as truncated.
  std::vector<unsigned char> cut = luminanceDds(32, 32, kLuminance, 8, 0xFF, 0, 0, bytes);
  cut.resize(cut.size() - 1);
  writeFileBytes(dir.file("cut.dds"), cut);

  // Good and bad files share one run: the two bad ones make the status 1, yet the others must
  // still be baked.
  BakerRun run = runBaker(dir, {"--size", "32x32", dir.file("gray.png"), dir.file("l8.dds"), dir.file("l16.dds"),
                                dir.file("a8l8.dds"), dir.file("l8_by_number.dds"), dir.file("a4l4.dds"),
                                dir.file("cut.dds")});
  EXPECT_EQ(run.status, 1);
  const std::vector<unsigned char> expected = readFileBytes(dir.file("gray.hz.dds"));
  // Checked before it serves as the model for the others: the header and 32 * 32 * 16 = 16384
  // texels, a single level of 16 directions.
  ASSERT_EQ(expected.size(), 128u + 32 * 32 * 16);
  for (const char* stem : {"l8", "l16", "a8l8", "l8_by_number"}) {
    EXPECT_EQ(readFileBytes(dir.file(std::string(stem) + ".hz.dds")), expected) << stem << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("a4l4.dds: not an image the tool reads: DDS luminance other than L8, L16 and A8L8"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cut.dds: cannot read: truncated DDS"), std::string::npos) << run.err;
}

TEST(HzbakeTest, RaysWrappingAcrossTheLeftEdgeLandOneTexelShort) {
  // The hand check of docs/horizon-maps.md: a wall in columns 40 and 41.
  TempFolder dir;
  writePng(dir.file("wall.png"), 64, 64,
           heightsOf(64, 64, [](int x, int) { return x == 40 || x == 41 ? 200 : 0; }), 8);
  BakerRun run = runBaker(dir, {"--size", "64x64", dir.file("wall.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  VolumeBuffer map;
  ASSERT_TRUE(map.loadDDS(dir.file("wall.hz.dds").c_str()));
  EXPECT_EQ(horizonByte(200, 43, 0.12f), 124);  // what rounding would reach
  // From column 20 along -x the near side of the wall, column 41, is 20 + 64 - 41 = 43 texels away
  // once the ray wraps. Landing one texel short, step 43 reads column 42 and step 44 is the first
  // to meet the wall: slope 200 * 0.12 / 44 = 0.545, byte 122 instead of 124.
  EXPECT_EQ(at(map, 20, 5, 8), horizonByte(200, 44, 0.12f));
  EXPECT_EQ(at(map, 20, 5, 8), 122);
  EXPECT_EQ(at(map, 20, 5, 0), horizonByte(200, 20, 0.12f));  // along +x, no wrap
}

TEST(HzbakeTest, SixteenBitHeightsKeepTheirPrecision) {
  // A ramp of 0 ... 255 words: cut to 8 bits it is flat and casts nothing.
  TempFolder dir;
  const std::vector<uint16_t> ramp = heightsOf(256, 4, [](int x, int) { return x; });
  writePng(dir.file("ramp16.png"), 256, 4, ramp, 16);
  // The high bytes of the same words: x >> 8 is 0 for each of the 256 columns, which is what a
  // reader keeping 8 bits would see.
  writePng(dir.file("ramp8.png"), 256, 4, heightsOf(256, 4, [](int x, int) { return x >> 8; }), 8);
  // The large scale makes the tiny steps visible. At 0.12 the slope 0.12 / 257 would give a byte
  // of 0 for the fine ramp too; at 300 the slope is 1.167 and the byte 193.
  BakerRun run = runBaker(dir, {"--size", "256x4", "--directions", "4", "--height-scale", "300",
                                dir.file("ramp16.png"), dir.file("ramp8.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  VolumeBuffer fine, coarse;
  ASSERT_TRUE(fine.loadDDS(dir.file("ramp16.hz.dds").c_str()));
  ASSERT_TRUE(coarse.loadDDS(dir.file("ramp8.hz.dds").c_str()));
  for (unsigned char b : volumeBytes(coarse)) ASSERT_EQ(b, 0);
  // Every texel but the top sees the next one 1/257 of a step higher.
  const int expected = horizonByte(1 / 257.0, 1, 300.0f);
  ASSERT_GT(expected, 0);
  // Column 255 is the top of the ramp and is left out. For the others the ramp is straight, so a
  // farther texel rises at the same slope as the next one and does not change the horizon.
  for (int k = 0; k < 255; k++) EXPECT_EQ(at(fine, k, 1, 0), expected) << k;
}

TEST(HzbakeTest, HeightsAreTheStoredSamplesWhateverTheFileSaysOfColour) {
  // A ramp with a bump: gamma correction or compositing would change it.
  TempFolder dir;
  // The highest value is 63 * 3 + 40 = 229, so the heights fit 8 bits and the 16-bit copies times
  // 257 fit a word.
  const std::vector<uint16_t> ramp = heightsOf(64, 16, [](int x, int y) { return x * 3 + (y == 5 ? 40 : 0); });
  std::vector<uint16_t> words(ramp);
  for (uint16_t& w : words) w = uint16_t(w * 257);
  writePng(dir.file("plain.png"), 64, 16, ramp, 8);
  const struct {
    const char* name;
    int bits;
    PngExtras extras;
  } cases[] = {
      {"gamma8.png", 8, {.gamma = true}},
      {"gamma16.png", 16, {.gamma = true}},
      {"gray_alpha.png", 8, {.alpha = 0, .background = true}},
      {"gray_alpha16.png", 16, {.alpha = 0, .gamma = true, .background = true}},
      {"rgba.png", 8, {.colour = true, .alpha = 0, .background = true}},
      {"rgba_half.png", 8, {.colour = true, .alpha = 128, .gamma = true}},
  };
  std::vector<std::string> args = {"--size", "64x16", "--directions", "8", dir.file("plain.png")};
  for (const auto& c : cases) {
    writePng(dir.file(c.name), 64, 16, c.bits == 16 ? words : ramp, c.bits, c.extras);
    args.push_back(dir.file(c.name));
  }
  BakerRun run = runBaker(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<unsigned char> plain = readFileBytes(dir.file("plain.hz.dds"));
  // A whole file of 64 * 16 * 8 = 8192 texels behind the header, so the comparisons that follow
  // are against real content.
  ASSERT_EQ(plain.size(), 128u + 64 * 16 * 8);
  for (const auto& c : cases) {
    std::string stem = c.name;
    stem.resize(stem.find('.'));
    EXPECT_EQ(readFileBytes(dir.file(stem + ".hz.dds")), plain) << c.name;
  }
}

TEST(HzbakeTest, EachOptionHasItsEffect) {
  TempFolder dir;
  fs::create_directory(dir.file("out"));
  writePng(dir.file("spike.png"), 64, 64,
           heightsOf(64, 64, [](int x, int y) { return x == 10 && y == 20 ? 10 : 0; }), 8);
  const std::string input = dir.file("spike.png");
  // Bakes the spike and loads the result at once, since most calls write the same spike.hz.dds.
  // The checks are EXPECTs because an ASSERT returns without a value, which a lambda returning the
  // map does not allow.
  auto bake = [&](std::vector<std::string> args, const char* output = nullptr) {
    args.push_back(input);
    BakerRun run = runBaker(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    auto map = std::make_unique<VolumeBuffer>();
    EXPECT_TRUE(map->loadDDS(output ? output : dir.file("spike.hz.dds").c_str()));
    return map;
  };
  auto base = bake({});
  EXPECT_EQ(base->width, 16);  // a quarter of 64
  EXPECT_EQ(base->height, 16);
  EXPECT_EQ(base->depth, 16);

  auto sized = bake({"--size", "64x32"});
  EXPECT_EQ(sized->width, 64);
  EXPECT_EQ(sized->height, 32);
  EXPECT_EQ(bake({"--directions", "5"})->depth, 5);

  auto grid = bake({"--size", "64x64"});
  auto steep = bake({"--size", "64x64", "--height-scale", "0.5"});
  EXPECT_EQ(at(*grid, 9, 20, 0), horizonByte(10, 1, 0.12f));
  // The same spike at scale 0.5 has slope 5 instead of 1.2, so its byte goes from 195 to 250.
  EXPECT_EQ(at(*steep, 9, 20, 0), horizonByte(10, 1, 0.5f));
  // One step reaches the spike from next door but not from two texels away.
  auto shortRays = bake({"--size", "64x64", "--steps", "1"});
  EXPECT_EQ(at(*shortRays, 9, 20, 0), horizonByte(10, 1, 0.12f));
  EXPECT_EQ(at(*shortRays, 8, 20, 0), 0);
  EXPECT_EQ(at(*grid, 8, 20, 0), horizonByte(10, 2, 0.12f));
  // --near 2 leaves out the spike one texel away (the ray meets it again a
  // map's width on) but not two; 0 is the plain bake.
  auto farOnly = bake({"--size", "64x64", "--near", "2"});
  // Skipping the nearby spike, the ray goes on to column 9 + 65 = 74, which wraps to 10. At
  // distance 65 the slope is 1.2 / 65 = 0.018 and the byte 4, so the result is small but not 0.
  EXPECT_EQ(at(*farOnly, 9, 20, 0), horizonByte(10, 65, 0.12f));
  EXPECT_EQ(at(*farOnly, 8, 20, 0), horizonByte(10, 2, 0.12f));
  EXPECT_EQ(volumeBytes(*bake({"--size", "64x64", "--near", "0"})), volumeBytes(*grid));

  // One thread writes the same bytes as all of them.
  EXPECT_EQ(volumeBytes(*bake({"--size", "64x64", "--jobs", "1"})), volumeBytes(*grid));

  // --output puts it elsewhere; --lookup-cube writes the demo's cube.
  const std::string cube = dir.file("cube.dds");
  // The earlier bakes left this file behind; it must go first, or its absence after the run with
  // --output could not be tested.
  fs::remove(dir.file("spike.hz.dds"));
  bake({"--output", dir.file("out"), "--lookup-cube", cube}, dir.file("out/spike.hz.dds").c_str());
  EXPECT_FALSE(fs::exists(dir.file("spike.hz.dds")));
  std::vector<unsigned char> cubeBytes = readFileBytes(cube);
  // Six faces of 256 x 256 texels with 3 bytes each and no smaller levels: 393216 bytes after the
  // header.
  ASSERT_EQ(cubeBytes.size(), 128u + 6 * 256 * 256 * 3);
  // The bytes at 112 and 113 are the low half of the header's second capabilities field: 0x200
  // marks a cube map and 0xFC00 its six faces.
  EXPECT_EQ(cubeBytes[112] | cubeBytes[113] << 8, 0xFE00);  // cube map, all faces
  ImageBuffer images[6];
  ImageBuffer* faces[6] = {&images[0], &images[1], &images[2], &images[3], &images[4], &images[5]};
  computeHorizonLookupFaces(faces, 256);
  for (int f = 0; f < 6; f++) {
    // The faces lie one after another in the order of the array, so face f starts f * 196608 bytes
    // after the header.
    EXPECT_EQ(0, std::memcmp(&cubeBytes[128 + size_t(f) * 256 * 256 * 3], images[f].pixels, 256 * 256 * 3)) << f;
  }

  // The lookup cube alone, without height maps.
  fs::remove(cube);
  BakerRun cubeOnly = runBaker(dir, {"--lookup-cube", cube});
  EXPECT_EQ(cubeOnly.status, 0) << cubeOnly.err;
  // The cube does not depend on any height map, so a run without one must write the same bytes.
  EXPECT_EQ(readFileBytes(cube), cubeBytes);

  // Off a terminal: one line per file and a summary; --quiet: nothing.
  BakerRun talk = runBaker(dir, {input, input + ""});
  // Standard output is a file here, not a terminal, so the plain lines are expected and not the
  // live progress line.
  EXPECT_NE(talk.out.find("spike.png -> "), std::string::npos) << talk.out;
  EXPECT_NE(talk.out.find("baked"), std::string::npos) << talk.out;
  BakerRun quiet = runBaker(dir, {"--quiet", input});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  BakerRun help = runBaker(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: hzbake"), std::string::npos);
  BakerRun version = runBaker(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("hzbake "), std::string::npos);
}

TEST(HzbakeTest, ExitStatusesNameTheFailures) {
  TempFolder dir;
  const std::vector<uint16_t> heights = heightsOf(32, 32, [](int x, int y) { return (x * y) % 256; });
  writePng(dir.file("good1.png"), 32, 32, heights, 8);
  writePng(dir.file("good2.png"), 32, 32, heights, 16);
  std::vector<unsigned char> png = readFileBytes(dir.file("good1.png"));
  // The first half still holds the PNG signature, so the file is recognized as a PNG and fails as
  // a truncated one.
  png.resize(png.size() / 2);
  writeFileBytes(dir.file("cut.png"), png);
  // A DDS cube map: the 2D header with the cube flags.
  ImageBuffer image;
  rgbImage(image, 4, 4, std::vector<uint16_t>(16, 3));
  ASSERT_TRUE(image.saveDDS(dir.file("cube.dds").c_str(), true));
  std::vector<unsigned char> dds = readFileBytes(dir.file("cube.dds"));
  // The high byte of the same capabilities field as in the lookup cube: 0xFE at 113 makes it
  // 0xFE00, so a valid 2D file now claims to be a cube map.
  dds[113] = 0xFE;
  writeFileBytes(dir.file("cube.dds"), dds);

  // The good files stand first and last, so the run shows that three failures in between do not
  // stop what follows.
  BakerRun run = runBaker(dir, {dir.file("good1.png"), dir.file("cut.png"), dir.file("cube.dds"),
                                dir.file("missing.png"), dir.file("good2.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::exists(dir.file("good1.hz.dds")));
  EXPECT_TRUE(fs::exists(dir.file("good2.hz.dds")));
  EXPECT_FALSE(fs::exists(dir.file("cut.hz.dds")));
  EXPECT_FALSE(fs::exists(dir.file("cube.hz.dds")));
  EXPECT_NE(run.err.find("cut.png: cannot read: truncated PNG"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cube.dds: not an image the tool reads: DDS cube map"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing.png: cannot read: No such file"), std::string::npos) << run.err;

  EXPECT_EQ(runBaker(dir, {dir.file("good1.png"), dir.file("good2.png")}).status, 0);
  // Wrong use gives status 2 and the usage text, as opposed to 1 for files that fail. The rows
  // cover no input at all, an unknown option, values out of range or not a number, and an option
  // at the end without its value.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--bogus", dir.file("good1.png")},
                                             {"--size", "0x4", dir.file("good1.png")},
                                             {"--directions", "3", dir.file("good1.png")},
                                             {"--height-scale", "nan", dir.file("good1.png")},
                                             {"--near", "-1", dir.file("good1.png")},
                                             {dir.file("good1.png"), "--jobs"}}) {
    BakerRun usage = runBaker(dir, args);
    EXPECT_EQ(usage.status, 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(usage.err.find("usage: hzbake"), std::string::npos);
  }
}

TEST(HzbakeTest, RefusesUpFrontAnOutputLargerThanAHorizonMapHolds) {
  TempFolder dir;
  writePng(dir.file("flat.png"), 8, 8, heightsOf(8, 8, [](int, int) { return 0; }), 8);
  // 4 GiB and 2 GiB of texels: once a header alone, once a false reason.
  for (const char* size : {"8192x8192", "8192x4096"}) {
    // 8192 * 8192 * 64 is 4294967296 and 8192 * 4096 * 64 is 2147483648, just one more than the
    // limit, so the second size tests the limit itself. With --steps 1 a run that wrongly went
    // ahead would at least take short rays.
    BakerRun run = runBaker(dir, {"--size", size, "--directions", "64", "--steps", "1", "--output",
                                  dir.file("out"), dir.file("flat.png")});
    EXPECT_EQ(run.status, 2) << size << ": " << run.out;
    EXPECT_NE(run.err.find("at most 2147483647"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("out/flat.hz.dds"))) << size;
  }
  EXPECT_NE(runBaker(dir, {"--help"}).out.find("at most 2147483647"), std::string::npos);
}

TEST(HzbakeTest, WriteFailuresNameWhereAndWhy) {
  TempFolder dir;
  // The baker may run as another user here, who needs to enter the folder and read the map in it.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  writePng(dir.file("flat.png"), 8, 8, heightsOf(8, 8, [](int, int) { return 0; }), 8);
  fs::create_directory(dir.file("locked"));
  // Nobody gets write permission, not even the owner, who is the baker's user when the tests run
  // without root.
  fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
  writeFileBytes(dir.file("plain_file"), {'x'});
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"a folder it may not write",
       {"--output", dir.file("locked"), dir.file("flat.png")},
       1,
       "flat.png: cannot write " + dir.file("locked/flat.hz.dds") + ": Permission denied"},
      {"an output folder that is a file",
       {"--output", dir.file("plain_file"), dir.file("flat.png")},
       1,
       "cannot make the output folder " + dir.file("plain_file") + ": it exists and is not a folder"},
      {"a lookup cube in a missing folder",
       {"--lookup-cube", dir.file("nowhere/cube.dds")},
       1,
       "cannot write " + dir.file("nowhere/cube.dds") + ": no folder " + dir.file("nowhere")},
  };
  for (const auto& c : cases) {
    // Run without privileges, because root may write to a folder whatever its permission bits say.
    BakerRun run = runBaker(dir, c.args, true);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
  // The failed write must not leave a temporary file behind either.
  EXPECT_TRUE(fs::is_empty(dir.file("locked")));

  // A missing output folder is made, with its parents.
  BakerRun made = runBaker(dir, {"--output", dir.file("new/deeper"), dir.file("flat.png")});
  // This run keeps the tests' own rights, which it needs: others may read dir but not make folders
  // in it.
  EXPECT_EQ(made.status, 0) << made.err;
  VolumeBuffer map;
  EXPECT_TRUE(map.loadDDS(dir.file("new/deeper/flat.hz.dds").c_str()));
}

TEST(HzbakeTest, OnATerminalTheRateCountsRowsBeforeTheFirstFileEnds) {
  // A flat map with one spike: nearly every ray takes all its steps, so
  // the one file takes long enough to be watched.
  TempFolder dir;
  writePng(dir.file("long.png"), 512, 512,
           heightsOf(512, 512, [](int x, int y) { return x == 9 && y == 9 ? 255 : 0; }), 8);
  int terminal = -1, baker = -1;
  // The first descriptor is the side the test reads from, the second the terminal that becomes the
  // baker's standard output.
  ASSERT_EQ(openpty(&terminal, &baker, nullptr, nullptr, nullptr), 0);
  // A single job with 4096 steps for each ray stretches the bake, which leaves time to see the
  // progress line change before the file ends.
  std::vector<std::string> all = {HD_HZBAKE, "--jobs",  "1",    "--size",
                                  "256x256", "--steps", "4096", dir.file("long.png")};
  std::vector<char*> argv = argumentList(all);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, baker, 1);
  posix_spawn_file_actions_addclose(&actions, terminal);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(baker);
  // With nothing to read, read now returns at once instead of blocking, so waitUntil can keep to
  // its deadline.
  fcntl(terminal, F_SETFL, O_NONBLOCK);

  // The progress line of the first file, with a rate above 0 texels/s.
  std::string shown;
  // The text is gathered across polls, since one read may end in the middle of a progress line. A
  // poll is satisfied by a rate above 0, or by the summary, so that a bake that ends too soon does
  // not wait out the deadline.
  auto rateWhileBaking = [&] {
    char bytes[4096];
    for (ssize_t n; (n = read(terminal, bytes, sizeof bytes)) > 0;) shown.append(bytes, size_t(n));
    for (size_t at = shown.find(" 0/1 files, "); at != std::string::npos;
         at = shown.find(" 0/1 files, ", at + 1)) {
      // The text searched for is 12 characters long, so the number starts right behind it.
      // std::atof gives 0 where no number follows, and a number cut off by the end of the text
      // still counts if its first digits are above 0.
      const double rate = std::atof(shown.c_str() + at + 12);
      if (rate > 0) return true;
    }
    return shown.find("1 of 1 baked") != std::string::npos;
  };
  EXPECT_TRUE(waitUntil(rateWhileBaking, std::chrono::seconds(120), std::chrono::milliseconds(20)));
  EXPECT_EQ(shown.find("1 of 1 baked"), std::string::npos) << "the file ended before a rate was shown:\n"
                                                           << shown;
  // The rest of the bake is of no interest. Waiting for the killed process makes sure it is gone
  // before its folder is removed.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(terminal);
}

TEST(HzbakeTest, AnInterruptionSaysWhatWasKeptAndWhatWasRemoved) {
  for (int sig : {SIGINT, SIGTERM}) {
    TempFolder dir;
    // One job and three inputs in order, so map0 and map1 are finished by the time map2 is being
    // written.
    std::vector<std::string> args = {"--jobs", "1", "--size", "256x256"};
    for (int i = 0; i < 3; i++) {
      args.push_back(dir.file("map" + std::to_string(i) + ".png"));
      writePng(args.back(), 64, 64, heightsOf(64, 64, [i](int x, int y) { return (x * 5 + y * 3 + i) % 256; }),
               8);
    }
    // The third output's temporary is a pipe that this test drains only
    // until the header has come: the baker is then held inside the write.
    const std::string held = dir.file("map2.hz.dds.partial");
    ASSERT_EQ(mkfifo(held.c_str(), 0644), 0);
    // Opened before the baker starts: without blocking the open does not wait for a writer, and
    // the baker then finds a reader when it opens the pipe.
    const int reader = open(held.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const pid_t pid = startBaker(args, "/dev/null", dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    std::string header;
    EXPECT_TRUE(waitUntil(
        [&] {
          char bytes[4];
          // Asks for no more than what is missing from the 4 bytes. The map, 256 * 256 * 16 bytes
          // and a header, is larger than a pipe usually holds, so the writer stays blocked.
          const ssize_t n = read(reader, bytes, sizeof bytes - header.size());
          if (n > 0) header.append(bytes, size_t(n));
          return header.size() == 4;
        },
        std::chrono::seconds(120), std::chrono::milliseconds(5)));
    EXPECT_EQ(header, "DDS ");
    kill(pid, sig);
    int status;
    waitpid(pid, &status, 0);
    // Closed after the baker has ended; closing earlier would break the pipe and end the write by
    // another cause than the signal.
    close(reader);
    // The baker must die of the signal itself, not exit with a code, so that whoever started it
    // can tell it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);  // a shell's 130 for Ctrl+C
    const std::vector<unsigned char> err = readFileBytes(dir.file("stderr.txt"));
    // The whole of standard error is compared, so nothing else may be printed, and the finished
    // files must be named in order.
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "hzbake: interrupted; kept the finished " + dir.file("map0.hz.dds") + " and " +
                  dir.file("map1.hz.dds") + "; removed the unfinished " + held + "\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(held)));
    for (const char* kept : {"map0.hz.dds", "map1.hz.dds"}) {
      VolumeBuffer map;
      EXPECT_TRUE(map.loadDDS(dir.file(kept).c_str())) << kept;
    }
  }
}

TEST(HzbakeTest, AnInterruptedRunLeavesNoPartialFile) {
  for (int sig : {SIGKILL, SIGTERM}) {
    TempFolder dir;
    std::vector<std::string> args = {"--jobs", "1", "--steps", "2048"};
    for (int i = 0; i < 40; i++) {
      const std::string name = dir.file("map" + std::to_string(i) + ".png");
      writePng(name, 256, 256, heightsOf(256, 256, [i](int x, int y) { return (x * 7 + y * 13 + i) % 256; }), 8);
      args.push_back(name);
    }
    const pid_t pid = startBaker(args, "/dev/null", dir.file("stderr.txt"));
    ASSERT_GT(pid, 0);
    // Killed once it is under way: after its first file, before its last.
    waitUntil([&] { return fs::exists(dir.file("map0.hz.dds")); }, std::chrono::seconds(120),
              std::chrono::milliseconds(5));
    kill(pid, sig);
    int status;
    waitpid(pid, &status, 0);
    // A run that finished by itself would have exited normally, and the checks below would then
    // say nothing about interruption.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    int complete = 0;
    for (const auto& entry : fs::directory_iterator(dir.file(""))) {
      const std::string name = entry.path().filename().string();
      // The seven characters must end the name, so a leftover ending in .partial is not counted as
      // an output.
      if (name.size() > 7 && name.substr(name.size() - 7) == ".hz.dds") {
        VolumeBuffer map;
        // SIGKILL cannot be handled, so no cleanup can help there: a file must have its final name
        // only once it is whole.
        EXPECT_TRUE(map.loadDDS(entry.path().c_str())) << name << " is not whole";
        complete++;
      }
      // The handler of SIGTERM removes what it was writing.
      if (sig == SIGTERM) {
        EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
      }
    }
    EXPECT_GE(complete, 1);
    // Fewer than all 40 shows that the signal came in the middle of the work.
    EXPECT_LT(complete, 40);
  }
}

}  // namespace
