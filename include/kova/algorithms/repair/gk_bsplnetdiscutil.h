#pragma once

#include "kova/foundation/KOVABSplineNetDef3D.h"

/// Tests and repairs the tangent-plane continuity of a B-spline surface, in place.
///
/// Joints, seams and deviation ratios are those of `KOVABSplineDiscUtilOf`, along either direction of the net.
/// Points that are moved are seen by all who share them. A repair that removes points gives the net new storage.
/// A net whose rows, or the points of a row, are not as many as the knots of a direction with a degree ask for, fails
/// every test and is not repaired.
class Gk_BSplNetDiscUtil {
 public:
  /// Works on `definition`, which it does not own. With a null one every test is false and no repair does anything.
  /// `tolerance` is the largest deviation ratio at which a seam counts as smooth.
  Gk_BSplNetDiscUtil(KOVABSplineNetDef3D* definition, double tolerance)
      : _tolerance(tolerance), _definition(definition) {}

  /// Whether the net has a seam in u that is smooth in every column. A chord without length counts as smooth.
  bool isG1AtUSeam() const { return isG1AtSeam(0); }
  /// Whether the net has a seam in v that is smooth in every row. A chord without length counts as smooth.
  bool isG1AtVSeam() const { return isG1AtSeam(1); }

  /// Reduces each direction of degree 1 to one open span between its first and its last control line, wherever the
  /// others lie.
  void removeFirstOrderKnots();
  /// Takes one knot and the joint's control line from every joint, however sharp, of each direction that is not
  /// rational and has degree 2 or more.
  void makeG1KnotRemoval();
  /// Moves control points until the net is smooth at all its joints, at the seams that are smooth within the
  /// tolerance, and where these cross. A direction of degree 1 is left alone.
  void makeG1BezFootTweak();
  /// `makeG1KnotRemoval`, then `makeG1BezFootTweak`.
  void makeG1();

 private:
  bool isG1AtSeam(int axis) const;
  void flattenCrossings();
  void tweakAlong(int axis);

  double _tolerance;
  KOVABSplineNetDef3D* _definition;
};
