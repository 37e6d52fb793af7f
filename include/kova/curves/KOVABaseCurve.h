#pragma once

#include <type_traits>

#include "kova/base/KOVABox.h"
#include "kova/base/KOVAHandle.h"
#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVIResult.h"
#include "kova/base/gk_domain.h"
#include "kova/base/gk_linmap.h"
#include "kova/curves/KOVACurveDerivatives.h"
#include "kova/foundation/KOVABSplineDef.h"

class KOVABaseCurve2D;
class KOVABaseCurve3D;
class KOVACurveCallback2D;
class KOVACurveCallback3D;
template <int Dim>
class KOVASnapperOf;

using KOVABaseCurve2DHandle = KOVAHandle<KOVABaseCurve2D>;  ///< A reference to any 2D curve.
using KOVABaseCurve3DHandle = KOVAHandle<KOVABaseCurve3D>;  ///< A reference to any 3D curve.

/// `KOVABaseCurve2D` or `KOVABaseCurve3D`, for code that serves both.
template <int Dim>
using KOVABaseCurveOf = std::conditional_t<Dim == 2, KOVABaseCurve2D, KOVABaseCurve3D>;

/// `KOVACurveCallback2D` or `KOVACurveCallback3D`, for code that serves both.
template <int Dim>
using KOVACurveCallbackOf = std::conditional_t<Dim == 2, KOVACurveCallback2D, KOVACurveCallback3D>;

/// The operations that 2D and 3D curves have in common. A curve class derives from `KOVABaseCurve2D` or
/// `KOVABaseCurve3D`.
///
/// A const operation changes nothing, so any number of threads may evaluate and invert on one curve. Every record of
/// derivatives and every `error` may be null.
template <int Dim>
class KOVACurveInterfaceOf : public KOVAReferenceCount {
 public:
  using Point = KOVAPointOf<Dim>;                   ///< A point of the curve.
  using Derivatives = KOVACurveDerivativesOf<Dim>;  ///< A point with its derivatives.

  /// Whether there is a curve to ask. Only a wrapper of nothing says no.
  virtual bool isDefined() const { return true; }

  /// An independent copy with an identifier of its own. The default rebuilds the line, the 3D ellipse or the B-spline
  /// that the curve shows to a visitor, and gives an empty handle for any other kind.
  virtual KOVAHandle<KOVABaseCurveOf<Dim>> clone() const;

  /// The point at `t`. Also fills every entry of `derivatives`.
  virtual Point eval(double t, Derivatives* derivatives) const = 0;

  /// The parameter of `point`, if it lies on the curve; on a curve with ends, one of its domain. For a point off it,
  /// that of a foot of the perpendicular or of an end, which need not be the nearest point: each class says how it
  /// searches. Always finite for a finite point. Also fills `derivatives` at the parameter returned; a curve that
  /// iterates leaves three entries in it, as `invertNewton` does.
  virtual double invert(Point const& point, Derivatives* derivatives) const = 0;

  /// The parameter of a foot of the perpendicular from `point`, by a damped Newton iteration from `start`.
  ///
  /// `derivatives` is given three entries, of the parameter returned: that of the last evaluation. The iteration ends
  /// where the curve has no tangent, and after 50 evaluations, and does not say so.
  virtual double invertNewton(Point const& point, Derivatives* derivatives, double start) const;

  /// Bends the curve so that it passes through `point` at `t`, and tells whether it did. The default does not.
  virtual bool snapToPoint(Point const& point, double t);

  /// The length of the curve over `domain`, as exact as each class says.
  virtual double length(Gk_Domain const& domain) const = 0;

  /// The natural range of the parameter, such as one period. The default is the unbounded interval.
  virtual Gk_Domain principalRange() const { return {}; }

  /// Transforms the curve in place.
  virtual void apply(KOVAMorphOf<Dim> const& morph) = 0;

  /// Makes `box` hold the curve over `domain`; each class says whether what the box held is kept. The default reports
  /// that it is not implemented, empties the box and fails.
  virtual KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABoxOf<Dim>& box) const;

  /// A B-spline within `tolerance` of the curve over `domain`; `error` receives the deviation. Its parameter need not
  /// be the curve's. The default is the empty definition.
  virtual KOVABSplineDefOf<Dim> bspline(Gk_Domain const& domain, double tolerance, double* error) const;
  /// A B-spline within `FuzzPos` of the curve over `domain`.
  KOVABSplineDefOf<Dim> bspline(Gk_Domain const& domain) const { return bspline(domain, Gk_Def::FuzzPos, nullptr); }

  /// The interval on which the curve is defined. The default is the unbounded interval.
  virtual Gk_Domain getDomain() const { return {}; }

  /// Shows the curve's definition to `callback`, unless that is null.
  virtual void traverse(KOVACurveCallbackOf<Dim>* callback) const = 0;

  /// A new snapper for this curve, without a controller. The caller deletes it, and lets the curve outlive it.
  virtual KOVASnapperOf<Dim>* getSnapper() const = 0;

  /// Writes the curve as labelled text.
  virtual void dump(KOVAStreamFormatter& out) const = 0;

  /// The key under which the curve is interned. The default is its address, which no other live curve has.
  virtual unsigned long GetPersistentIdentifier() const { return reinterpret_cast<unsigned long>(this); }
};

/// The interface of every curve in a plane, which is usually the parameter plane of a surface.
class KOVABaseCurve2D : public KOVACurveInterfaceOf<2> {};

/// The interface of every curve in space.
class KOVABaseCurve3D : public KOVACurveInterfaceOf<3> {
 public:
  /// The kind of the curve: a `KOVACurveType::Code`.
  virtual int GetKOVACurveType() const = 0;

  /// Writes the scale of the default parameter map, or returns false when the curve has none.
  virtual bool GetParamScale(double& scale) const = 0;
  /// Writes the shift of the default parameter map, or returns false when the curve has none. The default is 0.
  virtual bool GetParamShift(double& shift) const;
  /// The map that a wrapper of this curve gets when it is created without one. A missing scale is 1, a missing shift 0.
  virtual Gk_LinMap GetParamMap() const;

  using KOVACurveInterfaceOf<3>::bspline;
  /// A B-spline within `tolerance` of the whole curve. No curve of the library has one: the default is the empty
  /// definition, and leaves `error` alone.
  virtual KOVABSplineDef3D bspline(double tolerance, double* error) const;
};
