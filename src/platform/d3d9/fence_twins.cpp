/*
 * Stores fence twins with their serials and deletes a twin once a fence with a larger serial has
 * been seen signalled.
 */
#include "platform/d3d9/fence_twins.h"

#include <algorithm>

namespace d3d9gl {

void FenceTwins::keep(GLsync fence, std::uint64_t serial) {
  if (fence != nullptr) fences_.push_back(Fence{fence, serial});
}

void FenceTwins::signalled(std::uint64_t serial) {
  // With serials 1, 2 and 3 kept, signalled(2) deletes only 1.
  auto safe = std::stable_partition(fences_.begin(), fences_.end(),
                                    [serial](const Fence& f) { return f.serial >= serial; });
  for (auto f = safe; f != fences_.end(); ++f) delete_(f->sync);
  fences_.erase(safe, fences_.end());
}

void FenceTwins::deleteAll() {
  for (const Fence& f : fences_) delete_(f.sync);
  fences_.clear();
}

}  // namespace d3d9gl
