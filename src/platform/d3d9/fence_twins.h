// The twins of the device's fences, which keep the driver's fence objects
// alive until freeing them is safe.
//
// llvmpipe tells whether a fence is signalled by reading its count without
// the lock its rasterizer threads signal it under, and a sync object lets
// go of the driver's fence as soon as it has been seen signalled. The
// driver may then free that fence while the last rasterizer thread is
// still inside the signalling, and the thread writes into freed memory:
// the heap is corrupted now and then, mostly on a busy machine. So every
// fence the device polls has a twin made at the same point of the command
// stream and never polled, which holds the driver's fence until a fence
// made later has been seen signalled: every rasterizer thread signals every
// fence, one after another, so by then none of them touches the earlier
// one.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace d3d9gl {

class FenceTwins {
 public:
  using Delete = std::function<void(GLsync)>;
  explicit FenceTwins(Delete deleteFence) : delete_(std::move(deleteFence)) {}

  // The serial of a fence made now: fences made later have larger ones.
  std::uint64_t nextSerial() { return ++lastSerial_; }
  // Takes over the twin of the fence of this serial, never to be polled.
  void keep(GLsync fence, std::uint64_t serial);
  // The fence of this serial was seen signalled: the twins of the fences
  // made before it are deleted.
  void signalled(std::uint64_t serial);
  // Deletes them all, as the context goes.
  void deleteAll();
  std::size_t count() const { return fences_.size(); }

 private:
  struct Fence {
    GLsync sync;
    std::uint64_t serial;
  };
  Delete delete_;
  std::vector<Fence> fences_;
  std::uint64_t lastSerial_ = 0;
};

}  // namespace d3d9gl
