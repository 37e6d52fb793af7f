/*
 * Takes each entry in turn out of heaps of 1 to 40 random numbers and checks that it ends up last,
 * that the entries before it still form a heap, and that none is lost or doubled.
 */
#include "foundation/heap.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Heap, TakesAnyEntryOutAndKeepsTheRestAHeap) {
  std::mt19937 engine(3);
  // Ordering by "greater" puts the smallest entry on top.
  auto const isLater = [](int a, int b) { return a > b; };
  for (int size = 1; size <= 40; ++size) {
    for (int chosen = 0; chosen < size; ++chosen) {
      std::vector<int> entries(size);
      for (int& entry : entries) entry = std::uniform_int_distribution<int>(0, 20)(engine);
      std::make_heap(entries.begin(), entries.end(), isLater);
      std::vector<int> expected = entries;
      int const taken = entries[chosen];
      kova::takeFromHeap(entries.data(), entries.data() + size, entries.data() + chosen, isLater);
      EXPECT_EQ(entries.back(), taken);
      EXPECT_TRUE(std::is_heap(entries.begin(), entries.end() - 1, isLater)) << size << " " << chosen;
      std::sort(expected.begin(), expected.end());
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(entries, expected);
    }
  }
}

}  // namespace
