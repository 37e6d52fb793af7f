#pragma once

#include <utility>

namespace kova {

/// Takes `chosen`, an entry of the heap from `first` to before `last` in the order `isLater` (as the standard heap
/// functions take it), out of the heap: it goes to `last - 1`, and the entries before that are a heap again.
template <class Entry, class IsLater>
void takeFromHeap(Entry* first, Entry* last, Entry* chosen, IsLater const& isLater) {
  int const size = static_cast<int>(last - first) - 1;
  std::swap(*chosen, first[size]);
  int hole = static_cast<int>(chosen - first);
  if (hole >= size) return;
  // The entry that took its place rises or sinks to its own.
  while (hole > 0 && isLater(first[(hole - 1) / 2], first[hole])) {
    std::swap(first[(hole - 1) / 2], first[hole]);
    hole = (hole - 1) / 2;
  }
  for (;;) {
    int child = 2 * hole + 1;
    if (child >= size) return;
    if (child + 1 < size && isLater(first[child], first[child + 1])) ++child;
    if (!isLater(first[hole], first[child])) return;
    std::swap(first[hole], first[child]);
    hole = child;
  }
}

}  // namespace kova
