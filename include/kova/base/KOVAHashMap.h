#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

/// A hash map from integer keys, such as addresses, to values: open addressing with linear probing.
/// It doubles when it gets too full and never shrinks.
template <class Key, class Value>
class KOVAHashMap {
 public:
  /// An empty map of `capacity` slots that grows beyond `loadFactor`, which is kept within 0.05 … 0.95.
  explicit KOVAHashMap(int capacity = 17, float loadFactor = 0.75F)
      : _slots(std::max(capacity, 1)), _loadFactor(std::clamp(loadFactor, 0.05F, 0.95F)) {}

  int count() const { return _count; }                              ///< The number of entries.
  int capacity() const { return static_cast<int>(_slots.size()); }  ///< The number of slots.

  /// The value stored under `key`, or null. The pointer lasts until the next `Add` or `Remove`.
  Value const* Find(Key key) const {
    if (key == 0) return _valueOfZero ? &*_valueOfZero : nullptr;
    Slot const& slot = _slots[probe(key)];
    return slot.used() ? &slot.value : nullptr;
  }

  /// Stores `value` under `key`. Returns false, and keeps the stored value, when the key is there already.
  bool Add(Key key, Value value) {
    if (static_cast<float>(_count + 1) > _loadFactor * static_cast<float>(capacity())) grow();
    if (Find(key)) return false;
    if (key == 0) {
      _valueOfZero = std::move(value);
    } else {
      place({key, std::move(value)});
    }
    ++_count;
    return true;
  }

  /// Removes the entry of `key`. Returns false when there is none.
  bool Remove(Key key) {
    if (!Find(key)) return false;
    if (key == 0) {
      _valueOfZero.reset();
    } else {
      vacate(probe(key));
    }
    --_count;
    return true;
  }

  /// The hash of `key`, whose remainder by the capacity is the first slot tried.
  static constexpr std::uint32_t hash(Key key) {
    auto const signFilledShift = [](std::uint32_t bits, int places) {
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(bits) >> places);
    };
    auto const wide = static_cast<std::uint64_t>(key);
    auto h = static_cast<std::uint32_t>(wide ^ (wide >> 32));
    h += ~(h << 15);
    h ^= signFilledShift(h, 10);
    h *= 9;
    h ^= signFilledShift(h, 6);
    h += ~(h << 11);
    return h ^ signFilledShift(h, 16);
  }

 private:
  // A large map spends its time waiting for memory, so a slot has no flag: the key 0 marks a free one.
  struct Slot {
    Key key{};
    Value value{};

    bool used() const { return key != 0; }
  };

  std::size_t next(std::size_t i) const { return i + 1 == _slots.size() ? 0 : i + 1; }

  // The slot of the key, or the free one where it belongs. The load factor keeps a slot free.
  std::size_t probe(Key key) const {
    std::size_t i = hash(key) % static_cast<std::uint32_t>(_slots.size());
    while (_slots[i].used() && _slots[i].key != key) i = next(i);
    return i;
  }

  void place(Slot entry) {
    std::size_t const i = probe(entry.key);
    _slots[i] = std::move(entry);
  }

  void vacate(std::size_t i) {
    _slots[i] = Slot();
    // A search stops at a free slot, so the entries behind the new gap find their places again.
    for (i = next(i); _slots[i].used(); i = next(i)) place(std::exchange(_slots[i], Slot()));
  }

  void grow() {
    std::vector<Slot> old = std::exchange(_slots, std::vector<Slot>(2 * _slots.size()));
    for (Slot& entry : old)
      if (entry.used()) place(std::move(entry));
  }

  std::vector<Slot> _slots;
  std::optional<Value> _valueOfZero;
  float _loadFactor;
  int _count = 0;
};
