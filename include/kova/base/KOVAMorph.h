#pragma once

#include <array>

#include "kova/base/KOVAPoint.h"

/// A linear map of any dimension, for code that only reads its rows.
class KOVAAffine {
 public:
  /// Writes the three values of `row`. A 2D map reads as the 3D one that leaves z alone.
  void GetRow(int row, double* values) const;
  /// The determinant: negative for a map that mirrors.
  double determinant() const;

 protected:
  /// The matrix, row by row.
  std::array<std::array<double, 3>, 3> _rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

/// A linear map in `Dim` dimensions; the identity by default.
template <int Dim>
class KOVAAffineOf : public KOVAAffine {
 public:
  using Point = KOVAPointOf<Dim>;  ///< What the map acts on.

  /// Makes `image` the image of the coordinate axis `column`.
  void SetColumn(int column, Point const& image);
  /// The image of the coordinate axis `column`.
  Point GetColumn(int column) const;

  /// The image of `vector`.
  Point operator*(Point const& vector) const {
    Point image;
    for (int row = 0; row < Dim; ++row) image[row] = Point::fromArray(_rows[row].data()) * vector;
    return image;
  }
  /// The map that applies `first`, then this one.
  KOVAAffineOf operator*(KOVAAffineOf const& first) const;
  /// The inverse of any regular map.
  [[nodiscard]] KOVAAffineOf inverse() const;
};

/// What morphs of every dimension tell about themselves.
class KOVAMorph {
 public:
  /// The uniform scale, always positive.
  double scaleFactor() const { return _scale; }
  /// Whether the morph reverses orientation.
  bool isMirror() const { return _isMirror; }

 protected:
  double _scale = 1;       ///< The uniform scale.
  bool _isMirror = false;  ///< Whether the affine part has a negative determinant.
};

/// A transformation that takes the position P to `scaleFactor()` · `affine()` · P + `translation()`, and a vector
/// likewise without the translation. A mirror lies in the affine part.
template <int Dim>
class KOVAMorphOf : public KOVAMorph {
 public:
  using Point = KOVAPointOf<Dim>;    ///< What the morph acts on.
  using Affine = KOVAAffineOf<Dim>;  ///< Its linear part.

  /// The identity.
  KOVAMorphOf() = default;
  /// A uniform scaling about the origin.
  explicit KOVAMorphOf(double scale) : KOVAMorphOf(Affine(), Point(), scale) {}
  /// A translation.
  explicit KOVAMorphOf(Point const& translation) : _translation(translation) {}
  /// The right-handed rotation by `angle` about the `axis` through the origin, which may have any length.
  KOVAMorphOf(Point const& axis, double angle) requires(Dim == 3);
  /// A morph from its parts. The sign of a negative `scale` goes into the affine part.
  KOVAMorphOf(Affine const& affine, Point const& translation, double scale);

  Affine const& affine() const { return _affine; }           ///< The linear part, without the scale.
  Point const& translation() const { return _translation; }  ///< The image of the origin.

  /// The image of a position.
  Point mapPoint(Point const& point) const { return mapVector(point) + _translation; }
  /// The image of a direction or a derivative.
  Point mapVector(Point const& vector) const { return _affine * vector * _scale; }

  /// The morph that applies this one, then `second`. This one stays as it is.
  [[nodiscard]] KOVAMorphOf multiply(KOVAMorphOf const& second) const;
  /// The morph that undoes this one.
  [[nodiscard]] KOVAMorphOf inverse() const;

 private:
  Affine _affine;
  Point _translation;
};

using KOVAAffine2D = KOVAAffineOf<2>;  ///< A linear map of the plane.
using KOVAAffine3D = KOVAAffineOf<3>;  ///< A linear map of space.
using KOVAMorph2D = KOVAMorphOf<2>;    ///< A transformation of the plane.
using KOVAMorph3D = KOVAMorphOf<3>;    ///< A transformation of space.
