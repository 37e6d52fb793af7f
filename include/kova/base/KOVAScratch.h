#pragma once

#include <cstddef>
#include <memory>
#include <span>

/// Working room for `count` items: on the stack up to `InlineCount` of them, on the heap beyond.
/// The items are default-initialised, so plain numbers start without a value; only the `count` items are made.
template <class T, int InlineCount>
class KOVAScratch {
 public:
  /// Room for `count` items; none for a count below 1.
  explicit KOVAScratch(int count) : _count(count > 0 ? count : 0) {
    if (count > InlineCount) [[unlikely]] {
      _heap = std::make_unique<T[]>(count);
      _items = _heap.get();
    } else {
      _items = std::uninitialized_default_construct_n(reinterpret_cast<T*>(_inline), _count) - _count;
    }
  }
  ~KOVAScratch() {
    if (!_heap) std::destroy_n(_items, _count);
  }
  KOVAScratch(KOVAScratch const&) = delete;
  KOVAScratch& operator=(KOVAScratch const&) = delete;

  int size() const { return _count; }                                         ///< The number of items.
  T& operator[](int i) { return _items[i]; }                                  ///< Item `i`.
  T const& operator[](int i) const { return _items[i]; }                      ///< Item `i`.
  T* data() { return _items; }                                                ///< The items, side by side.
  T* begin() { return _items; }                                               ///< The start of the items.
  T* end() { return _items + _count; }                                        ///< The end of the items.
  std::span<T> span() { return {_items, static_cast<std::size_t>(_count)}; }  ///< The items as a span.

 private:
  alignas(T) std::byte _inline[InlineCount * sizeof(T)];
  std::unique_ptr<T[]> _heap;
  T* _items = nullptr;
  int _count;
};
