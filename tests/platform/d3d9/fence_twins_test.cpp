// The twins of the device's fences: each is deleted once a fence made
// after it has been seen signalled, never earlier.
#include "platform/d3d9/fence_twins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The deleter in the test only turns the handle back into its number, so no real OpenGL fence has
// to stand behind it.
GLsync fence(std::uintptr_t id) { return reinterpret_cast<GLsync>(id); }

TEST(FenceTwinsTest, ATwinGoesOnceALaterFenceIsSeenSignalled) {
  std::vector<std::uintptr_t> deleted;
  // Recording the handles in order lets the test check both which twins were deleted and in what
  // sequence.
  d3d9gl::FenceTwins twins([&](GLsync f) { deleted.push_back(reinterpret_cast<std::uintptr_t>(f)); });
  const std::uint64_t first = twins.nextSerial();
  twins.keep(fence(1), first);
  const std::uint64_t second = twins.nextSerial();
  twins.keep(fence(2), second);
  const std::uint64_t third = twins.nextSerial();
  twins.keep(fence(3), third);
  twins.keep(nullptr, twins.nextSerial());
  EXPECT_EQ(twins.count(), 3u) << "no twin for a fence OpenGL did not make";

  twins.signalled(first);
  EXPECT_TRUE(deleted.empty()) << "its own fence seen signalled does not free a twin";
  // Serials below the signalled one are freed, so twins 1 and 2 go and twin 3 stays, as no later
  // fence has been seen yet.
  twins.signalled(third);
  EXPECT_EQ(deleted, (std::vector<std::uintptr_t>{1, 2}));
  twins.signalled(second);
  EXPECT_EQ(deleted.size(), 2u) << "an earlier fence seen late frees nothing more";

  twins.deleteAll();
  EXPECT_EQ(deleted, (std::vector<std::uintptr_t>{1, 2, 3}));
  EXPECT_EQ(twins.count(), 0u);
}

}  // namespace
