#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

/// Working room for `count` items: on the stack up to `InlineCount` of them, on the heap beyond.
/// The items are default-initialised, so plain numbers start without a value; of items that are made and ended, only
/// the `count` asked for are.
template <class T, int InlineCount>
class KOVAScratch {
  static constexpr bool isPlain = std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>;

 public:
  /// Room for `count` items; none for a count below 1.
  explicit KOVAScratch(int count) : _count(count > 0 ? count : 0) {
    if (count > InlineCount) [[unlikely]] {
      _heap = std::make_unique<T[]>(count);
      _items = _heap.get();
    } else if constexpr (!isPlain) {
      _items = std::uninitialized_default_construct_n(reinterpret_cast<T*>(_inline), _count) - _count;
    }
  }
  ~KOVAScratch() {
    if constexpr (!isPlain)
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
  /// Plain items lie in the room as they are; others are made there, as many as are asked for.
  using Room = std::conditional_t<isPlain, T[InlineCount], std::byte[InlineCount * sizeof(T)]>;
  alignas(T) Room _inline;
  std::unique_ptr<T[]> _heap;
  T* _items = reinterpret_cast<T*>(_inline);
  int _count;
};
