// The two small sorts: the smallest-value key, and the quicksort checked against std::sort.

#include "core/util/algorithm_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/base/log.h"

namespace {

using core::AlgorithmSort;

// Checks QuitSort, which picks the key of the smallest value, and QuickSortFunction, which sorts
// an inclusive index range in place through the partition step keyValuePositionFunction. The sort
// is compared with std::sort on edge cases and on random input, then tried on part of an array and
// on ranges that do not fit it. The partition is tested alone because the sort depends on where it
// puts the pivot.
TEST(AlgorithmSortTest, QuitSortGivesTheFirstKeyOfTheSmallestValue) {
  // Keys 2 and 3 share the value 0.2. The one listed first wins, not the smaller key, as the
  // reversed list below shows.
  EXPECT_EQ(AlgorithmSort::QuitSort({{1, 0.5f}, {2, 0.2f}, {3, 0.2f}}), 2);
  EXPECT_EQ(AlgorithmSort::QuitSort({{3, 0.2f}, {2, 0.2f}, {1, 0.5f}}), 3);
  EXPECT_EQ(AlgorithmSort::QuitSort({{9, -1.0f}}), 9);
  EXPECT_THROW(AlgorithmSort::QuitSort({}), engine::Exception);
}

std::vector<int> Random(std::size_t n, int spread, unsigned seed) {
  // A fixed seed repeats the same input on each run, so a failure can be reproduced.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-spread, spread);
  std::vector<int> v(n);
  for (auto& x : v) x = d(rng);
  return v;
}

std::vector<int> Ascending(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}

TEST(AlgorithmSortTest, QuickSortAgreesWithStdSort) {
  std::vector<int> descending = Ascending(300);
  std::reverse(descending.begin(), descending.end());
  const std::vector<std::vector<int>> cases = {
      {},
      {5},
      {2, 1},
      {3, 1, 2, 3, 0},
      {7, 7, 7, 7},
      Ascending(2000),
      descending,
      Random(1000, 5, 1),      // many duplicates
      Random(1000, 100000, 2),
      {1, -1, 0, -1, 1, 0},
  };
  for (const auto& input : cases) {
    std::vector<int> ours = input, expected = input;
    // The upper bound is inclusive. The size is cast before 1 is taken off, so an empty vector
    // gives -1 and not a huge unsigned number.
    AlgorithmSort::QuickSortFunction(ours, 0, static_cast<int>(ours.size()) - 1);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ours, expected) << "input of " << input.size() << " elements";
  }
}

TEST(AlgorithmSortTest, QuickSortTouchesOnlyItsRange) {
  std::vector<int> v = {9, 5, 3, 4, 1, 0};
  // Indices 1 to 4 hold 5, 3, 4, 1. The 9 and the 0 are out of order on purpose: a sort that left
  // its range would move them.
  AlgorithmSort::QuickSortFunction(v, 1, 4);
  EXPECT_EQ(v, (std::vector<int>{9, 1, 3, 4, 5, 0}));
  AlgorithmSort::QuickSortFunction(v, 3, 3);  // low >= high: nothing
  AlgorithmSort::QuickSortFunction(v, 4, 2);
  EXPECT_EQ(v, (std::vector<int>{9, 1, 3, 4, 5, 0}));
}

TEST(AlgorithmSortTest, RangeOutsideTheArrayIsLeftAlone) {
  std::vector<int> v = {3, 2, 1};
  // Index 3 is one past the end. A bad range is refused whole and not cut to fit, so the array
  // stays unsorted.
  AlgorithmSort::QuickSortFunction(v, 0, 3);
  AlgorithmSort::QuickSortFunction(v, -1, 2);
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
}

TEST(AlgorithmSortTest, PartitionPlacesThePivot) {
  std::vector<int> v = {3, 1, 2, 3, 0};
  // The pivot is the first value, 3. No element is larger, so it has to end at index 4 with its
  // duplicate to the left.
  int position = AlgorithmSort::keyValuePositionFunction(v, 0, 4);
  ASSERT_GE(position, 0);
  ASSERT_LE(position, 4);
  EXPECT_EQ(v[static_cast<std::size_t>(position)], 3);
  for (int i = 0; i < position; ++i) EXPECT_LE(v[static_cast<std::size_t>(i)], 3);
  for (int i = position + 1; i < 5; ++i) EXPECT_GT(v[static_cast<std::size_t>(i)], 3);
}

}  // namespace
