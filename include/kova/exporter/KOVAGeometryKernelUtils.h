#pragma once

#include <memory>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAHashMap.h"
#include "kova/base/KOVAPoint.h"
#include "kova/base/KOVAString.h"
#include "kova/base/KOVATrelinLibrary.h"
#include "kova/base/KOVAUnit.h"
#include "kova/base/KOVIResult.h"
#include "kova/exchange/KOVAIdentifier.h"

class KOVABSplineNetDef3D;

/// The services that a plug-in provides for one geometry kernel.
///
/// The library provides none of them: each answers `KOVIResult::NotImplemented` and touches no argument until a
/// plug-in overrides it, and the plug-in decides what its arguments mean.
class KOVAGeometryKernelUtils {
 public:
  /// Selects a plug-in. Any other value stands for `Generic`.
  enum class KOVAGeometryKernelType {
    Generic = 0,    ///< The library KOVAGeometryKernelUtils.
    Tolm = 1,       ///< The library KOVATolmGeometryKernelUtils.
    Pelk = 2,       ///< The library KOVAPelkGeometryKernelUtils.
    PelkRendo = 3,  ///< The same library, through the create entry that ends in "Rendo".
  };

  virtual ~KOVAGeometryKernelUtils();

  /// Writes the identifier that the plug-in has stored under `key`, and succeeds when that is a valid one.
  /// Fails, and writes nothing, when there is none.
  KOVIResult GetObject(unsigned long key, KOVAIdentifier& object) const;

  /// Builds a circle.
  virtual KOVIResult CreateCircle(unsigned long, KOVAPoint3D const&, KOVAVector const&, KOVAVector const&, double,
                                  double*, double*, KOVAIdentifier&);
  /// Builds a surface of several B-spline pieces.
  virtual KOVIResult CreateNurbsMultiSurface(unsigned long, KOVAIdentifier&, KOVAIdentifier&);
  /// Computes the arrays of a periodic curve through points at given knots.
  virtual KOVIResult CreatePeriodicCurveFromInterpolatedPointsAndKnots(int, double*, double*, int&, double*&, int&,
                                                                       double*&, double*&, int&);
  /// Frees those arrays.
  virtual KOVIResult DeleteCurveData(double*&, double*&, double*&);
  /// Builds a B-spline curve through points.
  virtual KOVIResult CreateBSplineByInterpolation(unsigned long, KOVADynamicArray<KOVAPoint3D>&,
                                                  KOVADynamicArray<KOVAVector>&, KOVADynamicArray<double>&,
                                                  KOVAIdentifier&);
  /// Builds a support curve.
  virtual KOVIResult CreateSupportCurve(KOVAIdentifier const&, double, KOVAIdentifier&);
  /// Builds a support surface.
  virtual KOVIResult CreateSupportSurface(KOVAIdentifier const&, double, bool, KOVAIdentifier&);
  /// Builds a B-spline surface.
  virtual KOVIResult CreateBSplineSurface(unsigned long, bool, int, int, int, KOVABSplineNetDef3D*&, KOVAIdentifier&);
  /// Builds a blend surface.
  virtual KOVIResult CreateBlendSurface(unsigned long, KOVAIdentifier&, KOVAIdentifier&, KOVAVector&, KOVAPoint3D*,
                                        KOVAPoint3D*, KOVAIdentifier&);
  /// Computes a position that helps to build a blend along an elliptical spine.
  virtual KOVIResult GetHelpPositionForBlendEllipticalSpine(KOVAIdentifier&, bool, KOVAPoint3D*, KOVAPoint3D*,
                                                            KOVAPoint3D&);
  /// Builds a curve that bounds a blend.
  virtual KOVIResult CreateBlendBoundCurve(unsigned long, KOVAIdentifier&, short, bool, KOVADynamicArray<KOVAVector>&,
                                           KOVAIdentifier&);
  /// Has the kernel compute tangents at the given points.
  virtual KOVIResult CalculateKernelTangents(KOVAIdentifier const&, bool, KOVAIdentifier const&, bool,
                                             KOVADynamicArray<KOVAPoint3D> const&, KOVADynamicArray<KOVAVector>&);

 protected:
  KOVAHashMap<unsigned long, KOVAIdentifier> _objects;  ///< What `GetObject` reads; the plug-in fills it.

 private:
  friend class KOVAGeometryKernelUtilsFactory;

  std::unique_ptr<KOVATrelinLibrary> _library;
};

/// Loads kernel plug-ins. It takes no lock: use it from one thread at a time.
///
/// A plug-in is a shared library beside libKOVABase or on the loader's search path, and is never unloaded. It has two
/// entries, named after it:
///
///     extern "C" KOVAGeometryKernelUtils* KOVATolmGeometryKernelUtils_Create(KOVAUnit const& unit);
///     extern "C" void KOVATolmGeometryKernelUtils_Release(KOVAGeometryKernelUtils*& utils);
class KOVAGeometryKernelUtilsFactory {
 public:
  /// A new object of the kernel's plug-in, for `Release` to destroy. Null when the library or its entry is missing,
  /// and, with a warning, when the entry makes no object.
  static KOVAGeometryKernelUtils* Create(KOVAUnit const& unit, KOVAGeometryKernelUtils::KOVAGeometryKernelType kernel);

  /// Hands `utils` to the release entry of its own plug-in, which destroys it and may null the pointer.
  /// Does nothing for null, for an object that `Create` did not make, and when there is no such entry.
  static void Release(KOVAGeometryKernelUtils*& utils);

  /// The library that the latest `Create` tried to load, whether or not it succeeded.
  static KOVAString const& libraryName() { return _libraryName; }

 private:
  static KOVAString _libraryName;
};
