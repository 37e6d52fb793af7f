#pragma once

#include "kova/base/KOVAString.h"
#include "kova/base/KOVIResult.h"

/// A shared library that is loaded at run time, through the system's loader and its search path.
class KOVATrelinLibrary {
 public:
  /// Stands for the file lib<name> with the system's ending, and loads nothing yet. The two further texts are
  /// reserved: pass them empty.
  KOVATrelinLibrary(KOVAString name, KOVAString const& /*reserved*/, KOVAString const& /*reserved*/);
  KOVATrelinLibrary(KOVATrelinLibrary const&) = delete;
  KOVATrelinLibrary& operator=(KOVATrelinLibrary const&) = delete;
  /// Unloads the library, unless `SetUnloadable(false)` was called.
  virtual ~KOVATrelinLibrary();

  /// The name that the object was made with.
  KOVAString const& name() const { return _name; }

  /// Says whether the destructor may unload the library. It must not while the library's code or objects are in use.
  void SetUnloadable(bool unloadable) { _unloadable = unloadable; }

  /// Loads the library. Loading it again does nothing and succeeds. Fails for a name that is empty or holds anything
  /// but ASCII letters, digits, '_', '-' and '.', so that no name is taken for a path.
  KOVIResult Load();

  /// Writes the address of the entry with the plain C name `entry`. Fails, and writes null, when the library is
  /// not loaded or has no such entry.
  KOVIResult GetFunction(KOVAString const& entry, void*& function) const;

 private:
  KOVAString _name;
  void* _module = nullptr;
  bool _unloadable = true;
};
