#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

/// A growable array whose copies share one body.
///
/// Elements written, added or removed through one holder are seen by all, also when the array was empty at the time
/// of the copy. An array never detaches by itself: `Copy()` and `detach()` give storage of its own, and assignment
/// rebinds one holder only. Threads that only read may copy an array freely. Indices are the caller's to keep.
template <class T>
class KOVADynamicArray {
 public:
  using value_type = T;                                            ///< The element type.
  using iterator = typename std::vector<T>::iterator;              ///< Contiguous, so an array converts to a span.
  using const_iterator = typename std::vector<T>::const_iterator;  ///< The same, for reading.

  /// An empty array.
  KOVADynamicArray() : KOVADynamicArray(std::vector<T>()) {}
  /// `count` copies of `value`; empty for a count below 1.
  KOVADynamicArray(int count, T const& value) : KOVADynamicArray(std::vector<T>(std::max(count, 0), value)) {}
  /// The listed elements.
  KOVADynamicArray(std::initializer_list<T> items) : KOVADynamicArray(std::vector<T>(items)) {}
  /// Takes over the elements of a vector.
  explicit KOVADynamicArray(std::vector<T> items) : _items(std::make_shared<std::vector<T>>(std::move(items))) {}

  /// Shares the body of the source. There is no move: no array is ever without a body.
  KOVADynamicArray(KOVADynamicArray const&) = default;
  /// Leaves the old body to its other holders and shares that of the source.
  KOVADynamicArray& operator=(KOVADynamicArray const&) = default;

  /// An array with a body of its own, whose elements are copy-constructed from these.
  [[nodiscard]] KOVADynamicArray Copy() const { return KOVADynamicArray(*_items); }
  /// Takes a body of its own if the present one is shared.
  void detach() {
    if (isShared()) *this = Copy();
  }
  /// Whether another array holds the same body.
  bool isShared() const { return _items.use_count() > 1; }
  /// Whether `other` holds the same body as this array.
  bool sharesWith(KOVADynamicArray const& other) const { return _items == other._items; }

  int size() const { return static_cast<int>(_items->size()); }  ///< The number of elements.
  bool empty() const { return _items->empty(); }                 ///< Whether there are none.

  T& operator[](int i) { return (*_items)[i]; }              ///< Element `i`, counted from 0.
  T const& operator[](int i) const { return (*_items)[i]; }  ///< Element `i`, counted from 0.
  T& front() { return _items->front(); }                     ///< The first element.
  T const& front() const { return _items->front(); }         ///< The first element.
  T& back() { return _items->back(); }                       ///< The last element.
  T const& back() const { return _items->back(); }           ///< The last element.
  T* data() { return _items->data(); }                       ///< The elements, side by side.
  T const* data() const { return _items->data(); }           ///< The elements, side by side.
  iterator begin() { return _items->begin(); }               ///< The start of the elements.
  const_iterator begin() const { return _items->cbegin(); }  ///< The start of the elements.
  iterator end() { return _items->end(); }                   ///< The end of the elements.
  const_iterator end() const { return _items->cend(); }      ///< The end of the elements.

  /// Appends `item`, which may be an element of this array.
  void add(T const& item) { _items->push_back(item); }
  /// Inserts `count` copies of `item`, which may be an element of this array, so that the first becomes element `i`.
  void insert(int i, T const& item, int count = 1) { _items->insert(begin() + i, count, item); }
  /// Removes `count` elements, from element `i` on.
  void remove(int i, int count = 1) { _items->erase(begin() + i, begin() + i + count); }
  /// Removes all elements.
  void clear() { _items->clear(); }
  /// Makes room for `capacity` elements.
  void reserve(int capacity) { _items->reserve(std::max(capacity, 0)); }

 private:
  std::shared_ptr<std::vector<T>> _items;
};
