/*
 * Loads a kernel's plug-in library and obtains a KOVAGeometryKernelUtils from the create entry it
 * exports. Create then moves the loader into the new object, and Release uses that same loader to
 * find the entry that takes the object back. An object from Create should therefore end through
 * Release. The class itself looks up stored identifiers by key and answers its kernel operations
 * with NotImplemented.
 */
#include "kova/exporter/KOVAGeometryKernelUtils.h"

#include <utility>

#include "kova/base/gk_errmgr.h"

namespace {

using KernelType = KOVAGeometryKernelUtils::KOVAGeometryKernelType;
using CreateEntry = KOVAGeometryKernelUtils*(KOVAUnit const&);
using ReleaseEntry = void(KOVAGeometryKernelUtils*&);

// PelkRendo shares the library of Pelk and differs only in the entry that Create asks for. Tolm
// leads to the library name KOVATolmGeometryKernelUtils; a kernel not listed here adds no word,
// which leaves KOVAGeometryKernelUtils.
KOVAString kernelWord(KernelType kernel) {
  if (kernel == KernelType::Tolm) return L"Tolm";
  if (kernel == KernelType::Pelk || kernel == KernelType::PelkRendo) return L"Pelk";
  return L"";
}

/// The entry whose name is the library's followed by `ending`, or null.
template <class Entry>
Entry* findEntry(KOVATrelinLibrary const& library, wchar_t const* ending) {
  // With the library KOVATolmGeometryKernelUtils and the ending _Create, the name looked up is
  // KOVATolmGeometryKernelUtils_Create.
  void* address = nullptr;
  if (!library.GetFunction(library.name() + ending, address).IsSuccess()) return nullptr;
  // The cast cannot check the signature, so Entry has to match what the plug-in exports under that
  // name.
  return reinterpret_cast<Entry*>(address);
}

}  // namespace

// Shared by all calls: it holds the name built by the latest Create, even if that call went on to
// fail.
KOVAString KOVAGeometryKernelUtilsFactory::_libraryName;

KOVAGeometryKernelUtils* KOVAGeometryKernelUtilsFactory::Create(KOVAUnit const& unit, KernelType kernel) {
  _libraryName = L"KOVA" + kernelWord(kernel) + L"GeometryKernelUtils";
  auto library = std::make_unique<KOVATrelinLibrary>(_libraryName, L"", L"");
  // The object destroys its loader while the plug-in's release entry is still running.
  library->SetUnloadable(false);
  // On this and the later failure paths the local unique_ptr still owns the loader and destroys
  // it, so a null result leaves the caller nothing to release.
  if (!library->Load().IsSuccess()) return nullptr;

  auto* const create = findEntry<CreateEntry>(*library, kernel == KernelType::PelkRendo ? L"_CreateRendo" : L"_Create");
  if (!create) return nullptr;

  KOVAGeometryKernelUtils* const utils = create(unit);
  if (!utils) {
    KOVAWarningEvent::Fire("Can not load GeometryKernelUtils from %s",
                           KOVAStringAsciiCharUtil(library->name()).c_str());
    return nullptr;
  }
  // From here the object owns its loader. Release depends on this, since it ignores an object that
  // has none.
  utils->_library = std::move(library);
  return utils;
}

// Does nothing for null or for an object without a loader. The pointer goes to the plug-in by
// reference, so only the plug-in's entry can reset it; if that entry is not found, the object
// lives on and the pointer keeps its value.
void KOVAGeometryKernelUtilsFactory::Release(KOVAGeometryKernelUtils*& utils) {
  if (!utils || !utils->_library) return;
  if (auto* const release = findEntry<ReleaseEntry>(*utils->_library, L"_Release")) release(utils);
}

KOVAGeometryKernelUtils::~KOVAGeometryKernelUtils() = default;

KOVIResult KOVAGeometryKernelUtils::GetObject(unsigned long key, KOVAIdentifier& object) const {
  KOVAIdentifier const* const stored = _objects.Find(key);
  if (!stored) return KOVIResult::Failure;
  // The caller's identifier is overwritten before the validity check, so it has changed even when
  // a stored but invalid identifier gives Failure. A key that is not found leaves it untouched.
  object = *stored;
  return object.IsValid() ? KOVIResult::Success : KOVIResult::Failure;
}

// This and the operations below are defaults that read and write none of their arguments, so
// output identifiers, counts and arrays keep the caller's values.
KOVIResult KOVAGeometryKernelUtils::CreateCircle(unsigned long, KOVAPoint3D const&, KOVAVector const&,
                                                 KOVAVector const&, double, double*, double*, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateNurbsMultiSurface(unsigned long, KOVAIdentifier&, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreatePeriodicCurveFromInterpolatedPointsAndKnots(int, double*, double*, int&,
                                                                                      double*&, int&, double*&,
                                                                                      double*&, int&) {
  return KOVIResult::NotImplemented;
}

// Leaves the three arrays allocated and their pointers set.
KOVIResult KOVAGeometryKernelUtils::DeleteCurveData(double*&, double*&, double*&) { return KOVIResult::NotImplemented; }

KOVIResult KOVAGeometryKernelUtils::CreateBSplineByInterpolation(unsigned long, KOVADynamicArray<KOVAPoint3D>&,
                                                                 KOVADynamicArray<KOVAVector>&,
                                                                 KOVADynamicArray<double>&, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateSupportCurve(KOVAIdentifier const&, double, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateSupportSurface(KOVAIdentifier const&, double, bool, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateBSplineSurface(unsigned long, bool, int, int, int, KOVABSplineNetDef3D*&,
                                                         KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateBlendSurface(unsigned long, KOVAIdentifier&, KOVAIdentifier&, KOVAVector&,
                                                       KOVAPoint3D*, KOVAPoint3D*, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::GetHelpPositionForBlendEllipticalSpine(KOVAIdentifier&, bool, KOVAPoint3D*,
                                                                           KOVAPoint3D*, KOVAPoint3D&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CreateBlendBoundCurve(unsigned long, KOVAIdentifier&, short, bool,
                                                          KOVADynamicArray<KOVAVector>&, KOVAIdentifier&) {
  return KOVIResult::NotImplemented;
}

KOVIResult KOVAGeometryKernelUtils::CalculateKernelTangents(KOVAIdentifier const&, bool, KOVAIdentifier const&, bool,
                                                            KOVADynamicArray<KOVAPoint3D> const&,
                                                            KOVADynamicArray<KOVAVector>&) {
  return KOVIResult::NotImplemented;
}
