#pragma once

#include "kova/base/KOVAHashMap.h"

namespace kova {

/// A table from persistent identifiers to the interned wrappers of one class. It keeps no wrapper alive and takes no
/// lock.
///
/// It is meant for a `constinit` variable, and its table is never freed. So a static handle may get and release its
/// wrapper at any point of the start or the shutdown.
template <class Wrapper>
class Registry {
 public:
  /// The wrapper registered under `id`, or null.
  Wrapper* find(unsigned long id) const {
    Wrapper* const* const entry = _entries ? _entries->Find(id) : nullptr;
    return entry ? *entry : nullptr;
  }

  /// The registered wrapper of `base`, which is made as `Wrapper(base, arguments...)` if there is none yet.
  /// Null for an empty handle.
  template <class BaseHandle, class... Arguments>
  Wrapper* intern(BaseHandle const& base, Arguments const&... arguments) {
    if (!base.IsValid()) return nullptr;
    unsigned long const id = base->GetPersistentIdentifier();
    if (Wrapper* const registered = find(id)) return registered;
    if (!_entries) _entries = new KOVAHashMap<unsigned long, Wrapper*>();
    auto* const wrapper = new Wrapper(base, arguments...);
    _entries->Add(id, wrapper);
    return wrapper;
  }

  /// For the destructor of `wrapper`. An unregistered wrapper of the same base has the same identifier as the
  /// registered one, and leaves its entry alone.
  void forget(Wrapper const& wrapper) {
    unsigned long const id = wrapper.Wrapper::GetPersistentIdentifier();
    if (find(id) == &wrapper) _entries->Remove(id);
  }

 private:
  KOVAHashMap<unsigned long, Wrapper*>* _entries = nullptr;
};

}  // namespace kova
