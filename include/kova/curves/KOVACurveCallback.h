#pragma once

#include "kova/base/KOVAMorph.h"
#include "kova/base/gk_domain.h"
#include "kova/base/gk_linmap.h"
#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVABaseCurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"

class KOVAIntersectionCurveDef3D;
class KOVASPCurveDef3D;

/// What a curve visitor carries along: a transform, a domain and a tolerance for its own use, and the parameter map
/// of the wrappers that the visit has passed through.
template <int Dim>
class KOVACurveVisitOf {
 public:
  /// The identity, the unbounded interval and `FuzzPos`.
  KOVACurveVisitOf() = default;
  /// A visit of `domain`.
  KOVACurveVisitOf(Gk_Domain const& domain, double tolerance, KOVAMorphOf<Dim> const& morph)
      : _morph(morph), _domain(domain), _tolerance(tolerance) {}
  virtual ~KOVACurveVisitOf() = default;

  KOVAMorphOf<Dim> const& getMorph() const { return _morph; }  ///< The transform of the visit.
  Gk_LinMap const& getMap() const { return _map; }             ///< The maps met so far, as one; at first the identity.
  Gk_Domain const& getDomain() const { return _domain; }       ///< The domain, in the visited curve's parameter.
  double getTolerance() const { return _tolerance; }           ///< The tolerance of a conversion.

 protected:
  KOVAMorphOf<Dim> _morph;              ///< The transform of the visit.
  Gk_LinMap _map;                       ///< The maps met so far.
  Gk_Domain _domain;                    ///< The domain of the visit.
  double _tolerance = Gk_Def::FuzzPos;  ///< The tolerance of a conversion.
};

/// The base of the visitors of 3D curves. A curve's `traverse` calls the operation for its kind of definition; one
/// that the visitor does not override makes a report.
///
/// The map takes the parameter of the visited curve to that of the definition, as the map of a `KOVACurve3D` does.
class KOVACurveCallback3D : public KOVACurveVisitOf<3> {
 public:
  using KOVACurveVisitOf::KOVACurveVisitOf;

  /// Notes that the visit passes through a wrapper with this map.
  void apply(Gk_LinMap const& map) { _map.compose(map, true); }

  virtual void doCallback(KOVALineDef3D const& line);                ///< Visits a line.
  virtual void doCallback(KOVAEllipseDef3D const& ellipse);          ///< Visits an ellipse or a circle.
  virtual void doCallback(KOVABSCurveDef3D const& spline);           ///< Visits a B-spline.
  virtual void doCallback(KOVAIntersectionCurveDef3D const& curve);  ///< Visits the intersection of two surfaces.
  virtual void doCallback(KOVASPCurveDef3D const& curve);            ///< Visits a curve on a surface.
  virtual void doDefaultCallback(KOVABaseCurve3D const* curve);      ///< Visits a curve of none of these kinds.
};

/// The base of the visitors of 2D curves. A `doCallback` that the visitor does not override makes a report.
///
/// The map takes the parameter of the definition to that of the visited curve, as the map of a `KOVACurve2D` does.
class KOVACurveCallback2D : public KOVACurveVisitOf<2> {
 public:
  using KOVACurveVisitOf::KOVACurveVisitOf;

  /// Notes that the visit passes through a wrapper with this map.
  void apply(Gk_LinMap const& map) { _map.compose(map, false); }

  virtual void doCallback(KOVALineDef2D const& line);        ///< Visits a line.
  virtual void doCallback(KOVAEllipseDef2D const& ellipse);  ///< Visits an ellipse or a circle.
  virtual void doCallback(KOVABSCurveDef2D const& spline);   ///< Visits a B-spline.
  /// Visits a curve of none of these kinds: converts it over the visitor's domain, makes the B-spline's domain the
  /// visitor's, and visits the B-spline. Does nothing for null.
  virtual void doDefaultCallback(KOVABaseCurve2D const* curve);
};
