#include "core/util/algorithm_sort.h"

#include <utility>

#include "engine/base/log.h"

namespace core {

int AlgorithmSort::QuitSort(const engine::OrderedMap<int, float>& dic) {
  if (dic.empty()) throw engine::Exception("AlgorithmSort::QuitSort: the dictionary is empty");
  auto best = dic.begin();
  for (auto it = dic.begin(); it != dic.end(); ++it)
    if (it->second < best->second) best = it;
  return best->first;
}

int AlgorithmSort::keyValuePositionFunction(std::span<int> array, int low, int high) {
  const int start = low;
  const int pivot = array[low];
  while (low < high) {
    while (low < high && array[low] <= pivot) ++low;
    while (low < high && array[high] > pivot) --high;
    if (low < high) std::swap(array[low], array[high]);
  }
  if (pivot < array[high]) --high;
  array[start] = array[high];
  array[high] = pivot;
  return high;
}

void AlgorithmSort::QuickSortFunction(std::span<int> array, int low, int high) {
  if (low < 0 || high < 0 || static_cast<std::size_t>(high) >= array.size()) return;
  while (low < high) {
    int position = keyValuePositionFunction(array, low, high);
    // The smaller side by recursion, the larger by the loop: stack depth stays logarithmic.
    if (position - low < high - position) {
      QuickSortFunction(array, low, position - 1);
      low = position + 1;
    } else {
      QuickSortFunction(array, position + 1, high);
      high = position - 1;
    }
  }
}

}  // namespace core
