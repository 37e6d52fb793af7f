/*
 * Loads a shared library by its bare name and looks up functions in it. `Load` must succeed before
 * `GetFunction` can find anything.
 */
#include "kova/base/KOVATrelinLibrary.h"

#include <algorithm>
#include <utility>

#include <dlfcn.h>

namespace {

#ifdef __APPLE__
constexpr wchar_t const* fileEnding = L".dylib";
#else
constexpr wchar_t const* fileEnding = L".so";
#endif

// With a separator the loader would take the name for a path, and skip its search path.
bool isPlainName(KOVAString const& name) {
  auto const isAllowed = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' ||
           c == L'.';
  };
  return !name.empty() && std::all_of(name.begin(), name.end(), isAllowed);
}

}  // namespace

KOVATrelinLibrary::KOVATrelinLibrary(KOVAString name, KOVAString const& /*reserved*/, KOVAString const& /*reserved*/)
    : _name(std::move(name)) {}

KOVATrelinLibrary::~KOVATrelinLibrary() {
  // Closing can invalidate the function pointers handed out, so they must not outlive an
  // unloadable library.
  if (_module && _unloadable) dlclose(_module);
}

KOVIResult KOVATrelinLibrary::Load() {
  // Once loaded, further calls succeed without opening it again. The name "abc" becomes "libabc"
  // plus the ending. `RTLD_NOW` makes unresolved functions fail here and not at their first call.
  if (!_module && isPlainName(_name))
    _module = dlopen(KOVAStringAsciiCharUtil(L"lib" + _name + fileEnding).c_str(), RTLD_NOW | RTLD_LOCAL);
  return _module ? KOVIResult::Success : KOVIResult::Failure;
}

KOVIResult KOVATrelinLibrary::GetFunction(KOVAString const& entry, void*& function) const {
  function = _module ? dlsym(_module, KOVAStringAsciiCharUtil(entry).c_str()) : nullptr;
  return function ? KOVIResult::Success : KOVIResult::Failure;
}
