#pragma once

#include "kova/algorithms/editing/KOVABSpline.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"

/// Hands out copies of a curve that are lengthened or shortened to a requested domain.
///
/// An extension continues the polynomial of the end span, weights included, so it is meant for distances comparable
/// to that span: far beyond it the control points grow like a power of the distance, and nothing keeps the weights
/// positive. An end that lies within `FuzzReal` of the requested one stays. A curve whose end moved is clamped there
/// and is not periodic.
class KOVABSpline3DExtender {
 public:
  /// Shares the storage of `curve`, and never changes it.
  explicit KOVABSpline3DExtender(KOVABSpline3D const& curve) : _curve(curve) {}

  /// Gives `result` a copy of the held curve, extended at each end that `domain` passes. Returns false, and changes
  /// nothing, for an empty or inconsistent curve, an infinite end, or an end so far out that the control points of
  /// the continuation overflow.
  bool Extend(Gk_Domain const& domain, KOVABSpline3D& result) const;
  /// Gives `result` a copy of the held curve, cut at each end of `domain` that lies inside it. Returns false, with the
  /// copy uncut, when `domain` is reversed or does not overlap the curve's.
  bool Trim(Gk_Domain const& domain, KOVABSpline3D& result) const;

  /// Moves the start of `curve`, not of the held one, to `t` along its first span; the knot tolerance becomes
  /// `FuzzKnot`. Returns false, and changes nothing, for an empty or inconsistent curve, unless `t` is finite and
  /// lies before the end of that span, or where the control points of the continuation to `t` overflow.
  static bool ExtendLow(double t, KOVABSpline3D& curve);
  /// The same for the end of `curve` and its last span.
  static bool ExtendHigh(double t, KOVABSpline3D& curve);

 private:
  KOVABSpline3D _curve;
};

/// Extends and trims nets, as `KOVABSpline3DExtender` does curves.
///
/// The operations for one direction work on the net that they are given; those for both replace it by an edited copy
/// of the held net. The result shares no storage, has its poles decided anew, and is periodic in *neither* direction,
/// even if nothing moved. Where a curve would be refused, they return false and leave the given net as it was. A net
/// without rows is accepted, and loses the knots of the direction.
class KOVABSplineSurfExtender {
 public:
  /// Shares the storage of `net`, and never changes it.
  explicit KOVABSplineSurfExtender(KOVABSplineNetDef3D const& net) : _net(net) {}

  /// Extends `net` in u at each end that `interval` passes.
  static bool ExtendU(Gk_Domain const& interval, KOVABSplineNetDef3D& net);
  /// Extends `net` in v at each end that `interval` passes.
  static bool ExtendV(Gk_Domain const& interval, KOVABSplineNetDef3D& net);
  /// Gives `result` the held net, extended in u and then in v.
  bool ExtendUV(Gk_Span const& rectangle, KOVABSplineNetDef3D& result) const;

  /// Cuts `net` in u at each end of `interval` that lies inside it.
  static bool TrimU(Gk_Domain const& interval, KOVABSplineNetDef3D& net);
  /// Cuts `net` in v at each end of `interval` that lies inside it.
  static bool TrimV(Gk_Domain const& interval, KOVABSplineNetDef3D& net);
  /// Gives `result` the held net, trimmed in u and then in v.
  bool TrimUV(Gk_Span const& rectangle, KOVABSplineNetDef3D& result) const;

 private:
  KOVABSplineNetDef3D _net;
};
