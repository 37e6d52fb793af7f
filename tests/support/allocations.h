#pragma once

/// What a thread has taken from the heap.
struct HeapUse {
  long allocations = 0;
  long bytes = 0;
};

/// All that this thread has allocated so far, whether or not it was freed again.
HeapUse heapUseSoFar();

/// The number of heap allocations that `action` makes.
template <class Action>
long allocationsOf(Action&& action) {
  long const before = heapUseSoFar().allocations;
  action();
  return heapUseSoFar().allocations - before;
}
