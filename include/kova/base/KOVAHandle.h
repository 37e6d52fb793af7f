#pragma once

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

/// The base of every object that handles keep alive.
///
/// The count starts at 0, in a copy too. The first handle takes the first reference and the last one deletes the
/// object, so an object may live on the stack as long as no handle takes it. The count is atomic.
class KOVAReferenceCount {
 public:
  virtual ~KOVAReferenceCount() = default;

  /// Takes a reference.
  void RaiseReference() const { _references.fetch_add(1, std::memory_order_relaxed); }
  /// Gives a reference back; the last one deletes the object.
  void LowerReference() const;
  /// The number of references.
  int referenceCount() const { return _references.load(std::memory_order_relaxed); }

 protected:
  KOVAReferenceCount() = default;
  /// A copy is a new object, which nobody refers to yet.
  KOVAReferenceCount(KOVAReferenceCount const&) {}
  /// Assignment changes an object's value, not who refers to it.
  KOVAReferenceCount& operator=(KOVAReferenceCount const&) { return *this; }

 private:
  mutable std::atomic<int> _references = 0;
};

/// One reference to a counted object of any class, or to none. Handles compare by the object's address.
class KOVAReferenceHandle {
 public:
  /// The empty handle.
  KOVAReferenceHandle() = default;
  /// Takes another reference.
  KOVAReferenceHandle(KOVAReferenceHandle const& other) : KOVAReferenceHandle(other._object) {}
  /// Takes over the reference and leaves `other` empty.
  KOVAReferenceHandle(KOVAReferenceHandle&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  /// Refers to the object of `other`, and then lets go of the former one.
  KOVAReferenceHandle& operator=(KOVAReferenceHandle other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }
  ~KOVAReferenceHandle() {
    if (_object) _object->LowerReference();
  }

  /// Whether the handle holds an object.
  bool IsValid() const { return _object != nullptr; }

  /// Whether both hold the same object, or none.
  friend bool operator==(KOVAReferenceHandle const& a, KOVAReferenceHandle const& b) { return a._object == b._object; }
  /// An order by address, for sorted containers.
  friend bool operator<(KOVAReferenceHandle const& a, KOVAReferenceHandle const& b) {
    return std::less<>()(a._object, b._object);
  }

 protected:
  /// Takes a reference to `object`, if there is one.
  explicit KOVAReferenceHandle(KOVAReferenceCount* object) : _object(object) {
    if (_object) _object->RaiseReference();
  }

  KOVAReferenceCount* _object = nullptr;  ///< The object held.
};

/// One reference to a counted `T`, used like a `T*`. It can be stored, copied and destroyed where `T` is only declared.
template <class T>
class KOVAHandle : public KOVAReferenceHandle {
 public:
  /// The empty handle.
  KOVAHandle() = default;
  /// Takes a reference to `object`, which was made with `new`; null gives the empty handle.
  KOVAHandle(T* object) : KOVAReferenceHandle(object) {}
  /// A handle of a derived class is one of its base class.
  template <class Derived, class = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
  KOVAHandle(KOVAHandle<Derived> const& other) : KOVAReferenceHandle(other) {}

  T* get() const { return static_cast<T*>(_object); }  ///< The object, or null.
  T* operator->() const { return get(); }              ///< The object.
  T& operator*() const { return *get(); }              ///< The object.
  operator T*() const { return get(); }                ///< The object, or null.
};
