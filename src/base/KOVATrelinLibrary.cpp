#include "kova/base/KOVATrelinLibrary.h"

#include <utility>

#include <dlfcn.h>

namespace {

#ifdef __APPLE__
constexpr wchar_t const* fileEnding = L".dylib";
#else
constexpr wchar_t const* fileEnding = L".so";
#endif

}  // namespace

KOVATrelinLibrary::KOVATrelinLibrary(KOVAString name, KOVAString const& /*reserved*/, KOVAString const& /*reserved*/)
    : _name(std::move(name)) {}

KOVATrelinLibrary::~KOVATrelinLibrary() {
  if (_module && _unloadable) dlclose(_module);
}

KOVIResult KOVATrelinLibrary::Load() {
  if (!_module) _module = dlopen(KOVAStringAsciiCharUtil(L"lib" + _name + fileEnding).c_str(), RTLD_NOW | RTLD_LOCAL);
  return _module ? KOVIResult::Success : KOVIResult::Failure;
}

KOVIResult KOVATrelinLibrary::GetFunction(KOVAString const& entry, void*& function) const {
  function = _module ? dlsym(_module, KOVAStringAsciiCharUtil(entry).c_str()) : nullptr;
  return function ? KOVIResult::Success : KOVIResult::Failure;
}
