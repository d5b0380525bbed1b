/*
 * Pins down the growth steps of GrowableArray and the order of its elements after removals.
 */
#include "util/growable_array.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GrowableArray, FirstInsertionMakesRoomForThirtyTwoThenDoubles) {
  GrowableArray<int> array;
  EXPECT_EQ(array.getCapacity(), 0u);
  array.add(1);
  EXPECT_EQ(array.getCapacity(), 32u);
  for (int i = 1; i < 32; i++) array.add(i);
  EXPECT_EQ(array.getCapacity(), 32u);
  array.add(32);
  EXPECT_EQ(array.getCapacity(), 64u);
  EXPECT_EQ(array.getCount(), 33u);
  EXPECT_EQ(array[32], 32);
}

TEST(GrowableArray, RemoveKeepsOrderAndDestroysElements) {
  GrowableArray<std::unique_ptr<int>> array;
  for (int i = 0; i < 40; i++) array.add(std::make_unique<int>(i));
  array.removeAt(0);
  // Index 10 counts after the first removal: the array then holds 1 to 39, so 11 goes and 12 takes
  // its place.
  array.removeAt(10);
  EXPECT_EQ(array.getCount(), 38u);
  EXPECT_EQ(*array[0], 1);
  EXPECT_EQ(*array[10], 12);
  EXPECT_EQ(*array[37], 39);
  array.clear();
  EXPECT_TRUE(array.isEmpty());
  // Clearing drops the elements but keeps the storage grown for forty.
  EXPECT_EQ(array.getCapacity(), 64u);
}

}  // namespace
