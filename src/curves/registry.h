#pragma once

#include "kova/base/KOVAHashMap.h"

namespace kova {

/// The process-wide table from persistent identifiers to the interned wrappers of one class. It keeps no wrapper alive
/// and takes no lock.
template <class Wrapper>
class Registry {
 public:
  /// The wrapper registered under `id`, or null.
  static Wrapper* find(unsigned long id) {
    Wrapper* const* const entry = entries().Find(id);
    return entry ? *entry : nullptr;
  }

  /// The registered wrapper of `base`, which is made as `Wrapper(base, arguments...)` if there is none yet.
  /// Null for an empty handle.
  template <class BaseHandle, class... Arguments>
  static Wrapper* intern(BaseHandle const& base, Arguments const&... arguments) {
    if (!base.IsValid()) return nullptr;
    unsigned long const id = base->GetPersistentIdentifier();
    if (Wrapper* const registered = find(id)) return registered;
    auto* const wrapper = new Wrapper(base, arguments...);
    entries().Add(id, wrapper);
    return wrapper;
  }

  /// For the destructor of `wrapper`. An unregistered wrapper of the same base has the same identifier as the
  /// registered one, and leaves its entry alone.
  static void forget(Wrapper const& wrapper) {
    unsigned long const id = wrapper.Wrapper::GetPersistentIdentifier();
    if (find(id) == &wrapper) entries().Remove(id);
  }

 private:
  // Never destroyed, so that a static handle may release its wrapper at any point of the shutdown.
  static KOVAHashMap<unsigned long, Wrapper*>& entries() {
    static auto* const map = new KOVAHashMap<unsigned long, Wrapper*>();
    return *map;
  }
};

}  // namespace kova
