#pragma once
// AlgorithmSort: two small sort routines.
//
// QuickSortFunction sorts a range in place by partitioning around the range's first element. It recurses
// only into the smaller part and loops on the larger, so already sorted input of any length cannot exhaust
// the stack. A range that does not lie inside the array is left as it is, without a message.

#include <span>

#include "engine/reflect/ordered_map.h"

namespace core {

class AlgorithmSort {
 public:
  // The key of the smallest value; among equal values the first in the dictionary's order.
  // Throws engine::Exception for an empty dictionary.
  static int QuitSort(const engine::OrderedMap<int, float>& dic);

  // Sorts array[low..high] ascending, in place. Nothing when low >= high.
  static void QuickSortFunction(std::span<int> array, int low, int high);

  // The partition step: places array[low] at its final position within [low, high] and returns it.
  static int keyValuePositionFunction(std::span<int> array, int low, int high);
};

}  // namespace core
