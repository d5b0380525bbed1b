/*
 * Bakes a height map into a horizon map file and writes the lookup cube, both through
 * writeWatched. That helper joins the write by temporary file to an optional watch, whose mutex
 * covers the step from finished write to rename and report. The work before it, reading, baking
 * and writing the bytes, runs without the mutex. Failures come back as a reason text.
 */
#include "tools/hzbake/bake_job.h"

#include <cerrno>
#include <new>

#include "image/dds_file.h"
#include "image/file_io.h"
#include "image/image_buffer.h"
#include "image/volume_buffer.h"
#include "precompute/horizon_map.h"
#include "precompute/lookup_cube.h"
#include "tools/common/file_output.h"
#include "tools/hzbake/height_input.h"
#include "tools/hzbake/output_folder.h"

namespace {

constexpr int kLookupCubeSize = 256;  // as the demo builds it

// writeThroughTemporary followed by the watch; a failure is told in
// reason, naming path.
bool writeWatched(const std::string& path, const WriteWatch* watch,
                  const std::function<bool(const char*)>& write, std::string& reason) {
  std::unique_lock<std::mutex> committing;
  // Deferred, so that the mutex is not held during the long write; without a watch the lock stays
  // empty.
  if (watch != nullptr) committing = std::unique_lock<std::mutex>(*watch->commit, std::defer_lock);
  // Cleared so that a failure which sets no errno is not reported with an older error.
  errno = 0;
  bool ok = writeThroughTemporary(path, [&](const char* temporary) {
    // Told before the file exists, so an interrupted run knows of every temporary it may have to
    // remove.
    if (watch != nullptr) watch->started(temporary);
    const bool written = write(temporary);
    if (watch != nullptr) committing.lock();  // the rename and its news go together
    return written;
  });
  // Saved at once, because the lock and the watch's callback may change errno.
  const int error = errno;
  if (watch != nullptr) {
    if (!committing.owns_lock()) committing.lock();
    // The lock taken inside the callback is still held here and is released on return, after the
    // news has been told.
    watch->ended(ok);
  }
  if (!ok) reason = writeFailure(path, error);
  return ok;
}

}  // namespace

// With no outputDir, "maps/rock.png" becomes "maps/rock.hz.dds"; with "out" it becomes
// "out/rock.hz.dds". Only the last extension is cut, and a name whose only dot comes first is kept
// whole.
std::string outputPathFor(const std::string& input, const std::string& outputDir) {
  const size_t slash = input.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : input.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  name += ".hz.dds";
  if (outputDir.empty()) return folder + name;
  return outputDir.back() == '/' ? outputDir + name : outputDir + "/" + name;
}

BakeResult bakeFile(const std::string& input, const std::string& output, const BakeOptions& options, int threads,
                    const RowObserver* rows, const WriteWatch* watch) {
  BakeResult result;
  try {
    ImageBuffer heights;
    if (!readHeights(input, heights, result.reason)) return result;
    HorizonMapSettings settings;
    // A size of 0 or less means a quarter of the height map, but at least 1: 1024 gives 256, and 3
    // gives 1.
    settings.width = options.width > 0 ? options.width : std::max(1, heights.width / 4);
    settings.height = options.height > 0 ? options.height : std::max(1, heights.height / 4);
    settings.depth = options.directions;
    settings.heightScale = options.heightScale;
    settings.steps = options.steps;
    settings.nearest = options.nearest;
    settings.threadCount = threads;
    const ProgressObserver rowDone = [&](int done, int all) { (*rows)(settings.width, done, all); };
    // settings keeps a pointer to the local rowDone, which must outlive the bake. It is passed
    // only when rows is set, since rowDone dereferences rows unchecked.
    settings.progress = rows != nullptr ? &rowDone : nullptr;
    VolumeBuffer map;
    if (!computeHorizonMap(map, heights, settings)) {
      result.reason = "not an image the tool reads: no heights";
      return result;
    }
    if (!writeWatched(
            output, watch, [&](const char* temporary) { return map.saveDDS(temporary); }, result.reason)) {
      return result;
    }
    // Success and size are filled in only once the file is in place, so a failed result keeps a
    // size of 0.
    result.ok = true;
    result.width = settings.width;
    result.height = settings.height;
    result.depth = settings.depth;
  } catch (const std::bad_alloc&) {
    // Running out of memory in reading, baking or saving becomes an ordinary failed result; other
    // exceptions pass on to the caller.
    result.reason = "out of memory";
  }
  return result;
}

bool writeLookupCube(const std::string& path, const WriteWatch* watch, std::string& reason) {
  ImageBuffer images[6];
  ImageBuffer* faces[6] = {&images[0], &images[1], &images[2], &images[3], &images[4], &images[5]};
  // The faces are computed before any file is opened, so the watch hears only of the writing.
  computeHorizonLookupFaces(faces, kLookupCubeSize);
  return writeWatched(
      path, watch,
      [&](const char* temporary) {
        unsigned char header[dds::kHeaderBytes] = {};
        writeLE32(header + dds::kOffsetMagic, dds::kMagic);
        writeLE32(header + dds::kOffsetHeaderSize, dds::kHeaderSize);
        writeLE32(header + dds::kOffsetFlags,
                  dds::DDSD_CAPS | dds::DDSD_HEIGHT | dds::DDSD_WIDTH | dds::DDSD_PIXELFORMAT);
        writeLE32(header + dds::kOffsetHeight, kLookupCubeSize);
        writeLE32(header + dds::kOffsetWidth, kLookupCubeSize);
        // Bytes in one row of a face: 256 * 3 = 768.
        writeLE32(header + dds::kOffsetPitchOrLinearSize, kLookupCubeSize * 3);
        writeLE32(header + dds::kOffsetPixelFormatSize, dds::kPixelFormatSize);
        writeLE32(header + dds::kOffsetPixelFormatFlags, dds::DDPF_RGB);
        writeLE32(header + dds::kOffsetBitCount, 24);
        // Red in the high bits of a little-endian texel puts the bytes in the order blue, green,
        // red.
        writeLE32(header + dds::kOffsetRedMask, 0xFF0000);
        writeLE32(header + dds::kOffsetGreenMask, 0x00FF00);
        writeLE32(header + dds::kOffsetBlueMask, 0x0000FF);
        writeLE32(header + dds::kOffsetCaps1, dds::DDSCAPS_COMPLEX | dds::DDSCAPS_TEXTURE);
        writeLE32(header + dds::kOffsetCaps2, 0xFE00);  // a cube map with all six faces
        StdioFile file(temporary, "wb");
        if (!file) return false;
        bool written = writeExact(file.get(), header, sizeof header);
        for (const ImageBuffer& face : images) {
          // After the first failed write the remaining faces are skipped. They follow the header
          // in array order, with nothing in between.
          written = written && writeExact(file.get(), face.pixels, face.getDataSize(0, 1));
        }
        // This result decides whether the temporary is renamed into place or removed.
        return finishWrite(file, temporary, written);
      },
      reason);
}
