#pragma once

#include "kova/base/KOVAPoint.h"

/// A homogeneous point: the position P with the weight w is stored as (w·P, w), and `[]` reads those components.
///
/// Arithmetic acts on all of them alike, so scaling changes the weight and keeps the position. Weights of 0 (as in
/// a tangent) and below are legal. The default is all zero, weight included.
template <int Dim>
class KOVAWeightPointOf final : public KOVAPointComponents<KOVAWeightPointOf<Dim>, Dim + 1> {
 public:
  using Point = KOVAPointOf<Dim>;  ///< The plain point of the same dimension.

  /// All zero.
  KOVAWeightPointOf() = default;

  /// Every component is `value`; 0.0 gives the zero of the arithmetic.
  explicit KOVAWeightPointOf(double value) {
    for (int i = 0; i <= Dim; ++i) (*this)[i] = value;
  }

  /// The point of this `weight` whose `coordinates` are Cartesian, or else already weighted.
  KOVAWeightPointOf(Point const& coordinates, double weight, bool areCartesian) {
    SetWeightedCoords(areCartesian ? coordinates * weight : coordinates);
    SetWeight(weight);
  }

  int dimension() const override { return Dim; }

  /// The weight w.
  double GetWeight() const { return (*this)[Dim]; }
  /// The stored coordinates w·P.
  Point GetWeightedCoords() const {
    Point weighted;
    for (int i = 0; i < Dim; ++i) weighted[i] = (*this)[i];
    return weighted;
  }
  /// The position P. A point of weight 0 is a vector, and gives its stored coordinates.
  Point GetCoords() const { return GetWeight() == 0 ? GetWeightedCoords() : GetWeightedCoords() / GetWeight(); }

  /// Replaces the weight and keeps the stored coordinates, so the position moves.
  void SetWeight(double weight) { (*this)[Dim] = weight; }
  /// Replaces the stored coordinates and keeps the weight.
  void SetWeightedCoords(Point const& weighted) {
    for (int i = 0; i < Dim; ++i) (*this)[i] = weighted[i];
  }

  /// The norm of the stored coordinates w·P.
  double Length() const { return GetWeightedCoords().Length(); }
  /// The distance between the two positions.
  double DistanceTo(KOVAWeightPointOf const& other) const { return GetCoords().DistanceTo(other.GetCoords()); }
  /// Whether the two positions are at most `tolerance` apart.
  bool IsWithinTolerance(KOVAWeightPointOf const& other, double tolerance) const {
    return DistanceTo(other) <= tolerance;
  }

  /// Applies a linear map in place. The weight stays.
  void Transform(KOVAAffineOf<Dim> const& affine);
  /// Applies a morph in place: to a position, or, if `isVector`, without the translation. The weight stays.
  void Transform(KOVAMorphOf<Dim> const& morph, bool isVector);
};

using KOVAWeightPoint2D = KOVAWeightPointOf<2>;  ///< A control point of a 2D B-spline.
using KOVAWeightPoint3D = KOVAWeightPointOf<3>;  ///< A control point of a 3D B-spline.
