#pragma once

#include "kova/curves/KOVABSCurve.h"
#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/KOVALine.h"
#include "kova/exporter/KOVAGeometryExporter.h"

/// Rebuilds a line, an ellipse or a B-spline curve from the answers of any exporter.
///
/// Each call asks afresh and hands over a curve that was made with `new`, has no reference yet and is not interned:
/// put it in a handle, or delete it. The answer is null when there is no exporter or a data query fails.
///
/// A curve that has a parameter map of its own comes back with the same shape and direction, but with other
/// parameters. Below, s and h are the scale and the shift that the exporter reports, 1 and 0 if it reports none.
class KOVAGkGeometryImporter {
 public:
  /// Reads `curve` from `exporter`, which may be null and otherwise must live while the importer is used.
  KOVAGkGeometryImporter(KOVAGeometryExporter* exporter, KOVAIdentifier const& curve)
      : _exporter(exporter), _curve(curve) {}

  /// The curve, by its type; null for a type that is none of the three.
  [[nodiscard]] KOVABaseCurve3D* CreateGKCurve() const;

  /// For the root R and the direction D, the line through R + s·h·D along s·D, or along −s·D when not forward.
  ///
  /// Null unless that root is a finite point and s·D has a length whose square is a normal number: a number that is not
  /// finite, a direction or a scale of 0, or a product that overflows makes no line.
  [[nodiscard]] KOVALine3D* CreateGKLine() const;
  /// The ellipse, which runs the other way when either s is negative or it is not forward. Its parameter is the angle.
  ///
  /// The axes are the unit major axis M times the major radius, and N × M times the minor radius for the normal N, both
  /// taken as they come. Null when a radius is not above 0, a number is not finite, N and M are parallel within
  /// `FuzzReal`, or M, N or either axis has no length whose square is a normal number.
  [[nodiscard]] KOVAEllipse3D* CreateGKEllipse() const;
  /// The B-spline with each knot k moved to s·k + h, or to −s·k + h when not forward.
  ///
  /// Null when the arrays do not fit each other, hold a number that is not finite, or the domain has no length; when
  /// an inner knot has more than p copies, where the curve would come apart; and when evaluation would meet a number
  /// that is not finite: a difference of two knots that overflows, a span so short that its reciprocal does, a
  /// coordinate or a weighted one w·P beyond half the largest number, or a denominator whose reciprocal overflows
  /// somewhere in the domain, as where every control point that acts has the weight 0. A weight below 0 is refused as
  /// well: the denominator is known to keep its sign only with weights of one sign.
  [[nodiscard]] KOVABSCurve3D* CreateGKBSpline() const;

 private:
  KOVAGeometryExporter* _exporter;
  KOVAIdentifier _curve;
};
