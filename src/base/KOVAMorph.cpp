/*
 * Builds and combines linear maps and the morphs made of such a map, a translation and a scale,
 * and applies them to points with and without weight. A morph keeps its scale at zero or above and
 * moves the sign into the linear part. Matrices are handled by columns, each being the image of a
 * basis vector, so products and rotations are built one column at a time.
 */
#include "kova/base/KOVAMorph.h"

#include <algorithm>
#include <cmath>

#include "kova/base/KOVAWeightPoint.h"

namespace {

KOVAAffine3D rotation(KOVAPoint3D const& axis, double angle) {
  KOVAPoint3D const unit = axis.Normalize();
  KOVAAffine3D result;
  // An axis without direction gives no rotation: the result stays as constructed.
  if (unit == KOVAPoint3D()) return result;
  for (int column = 0; column < 3; ++column) {
    KOVAPoint3D const basis = result.GetColumn(column);
    KOVAPoint3D const along = unit * unit[column];
    // The part along the axis stays, and the part across it turns in the plane of `basis - along`
    // and the cross product. `basis` was read before its column is overwritten, so the loop can
    // work in place.
    result.SetColumn(column, along + (basis - along) * std::cos(angle) + cross(unit, basis) * std::sin(angle));
  }
  return result;
}

}  // namespace

void KOVAAffine::GetRow(int row, double* values) const { std::ranges::copy(_rows[row], values); }

// The triple product of the rows. It reads three rows of three components in 2D as well, where
// `SetColumn` writes only the upper left 2 by 2 block.
double KOVAAffine::determinant() const {
  auto const row = [this](int i) { return KOVAPoint3D::fromArray(_rows[i].data()); };
  return row(0) * cross(row(1), row(2));
}

template <int Dim>
void KOVAAffineOf<Dim>::SetColumn(int column, Point const& image) {
  for (int row = 0; row < Dim; ++row) _rows[row][column] = image[row];
}

template <int Dim>
auto KOVAAffineOf<Dim>::GetColumn(int column) const -> Point {
  Point image;
  for (int row = 0; row < Dim; ++row) image[row] = _rows[row][column];
  return image;
}

template <int Dim>
KOVAAffineOf<Dim> KOVAAffineOf<Dim>::operator*(KOVAAffineOf const& first) const {
  KOVAAffineOf product;
  // Each column of `first` is sent through this map, so the product applies `first` and then this.
  for (int column = 0; column < Dim; ++column) product.SetColumn(column, *this * first.GetColumn(column));
  return product;
}

// Needs a determinant other than 0, since each column is divided by it. Row indices wrap around:
// column 2 is made from rows 0 and 1.
template <int Dim>
KOVAAffineOf<Dim> KOVAAffineOf<Dim>::inverse() const {
  // The cross product of two rows is perpendicular to both, so it is a column of the inverse but for its length.
  auto const row = [this](int i) { return KOVAPoint3D::fromArray(_rows[i % 3].data()); };
  KOVAAffineOf result;
  for (int column = 0; column < Dim; ++column) {
    KOVAPoint3D const image = cross(row(column + 1), row(column + 2)) / determinant();
    result.SetColumn(column, Point::fromArray(image.components().data()));
  }
  return result;
}

template <int Dim>
KOVAMorphOf<Dim>::KOVAMorphOf(Affine const& affine, Point const& translation, double scale)
    : _affine(affine), _translation(translation) {
  // Scale -2 becomes 2 with all columns negated, which is the same map.
  if (scale < 0)
    for (int column = 0; column < Dim; ++column) _affine.SetColumn(column, -affine.GetColumn(column));
  _scale = std::abs(scale);
  // Must follow the change of sign: negating three columns flips the sign of the determinant,
  // while negating two in 2D keeps it.
  _isMirror = _affine.determinant() < 0;
}

template <int Dim>
KOVAMorphOf<Dim>::KOVAMorphOf(Point const& axis, double angle) requires(Dim == 3) {
  if constexpr (Dim == 3) _affine = rotation(axis, angle);
}

// The result applies this morph first and `second` after it, so the translation of this one is
// itself mapped by `second`.
template <int Dim>
KOVAMorphOf<Dim> KOVAMorphOf<Dim>::multiply(KOVAMorphOf const& second) const {
  return {second._affine * _affine, second.mapPoint(_translation), _scale * second._scale};
}

template <int Dim>
KOVAMorphOf<Dim> KOVAMorphOf<Dim>::inverse() const {
  Affine const back = _affine.inverse();
  // Solves y = scale * A * x + translation for x. With A the identity, scale 2 and translation 6,
  // the inverse has scale 0.5 and translation -3: 1 goes to 8, and 8 back to 4 - 3 = 1. The scale
  // must not be 0.
  return {back, back * _translation / -_scale, 1 / _scale};
}

template class KOVAAffineOf<2>;
template class KOVAAffineOf<3>;
template class KOVAMorphOf<2>;
template class KOVAMorphOf<3>;

template <int Dim>
void KOVAPointOf<Dim>::Transform(KOVAAffineOf<Dim> const& affine) {
  *this = affine * *this;
}

template <int Dim>
void KOVAPointOf<Dim>::Transform(KOVAMorphOf<Dim> const& morph, bool isVector) {
  *this = isVector ? morph.mapVector(*this) : morph.mapPoint(*this);
}

// A linear map moves no origin, so the weighted coordinates can be mapped directly and the weight
// plays no part.
template <int Dim>
void KOVAWeightPointOf<Dim>::Transform(KOVAAffineOf<Dim> const& affine) {
  SetWeightedCoords(affine * GetWeightedCoords());
}

template <int Dim>
void KOVAWeightPointOf<Dim>::Transform(KOVAMorphOf<Dim> const& morph, bool isVector) {
  Point const turned = morph.mapVector(GetWeightedCoords());
  // The stored coordinates carry the weight, so the translation must carry it too. Weight 2 at
  // coordinate 3 is stored as 6; a shift by 1 gives 6 + 1 * 2 = 8, which is 2 * 4. A vector takes
  // no translation.
  SetWeightedCoords(isVector ? turned : turned + morph.translation() * GetWeight());
}

template void KOVAPointOf<2>::Transform(KOVAAffine2D const&);
template void KOVAPointOf<2>::Transform(KOVAMorph2D const&, bool);
template void KOVAPointOf<3>::Transform(KOVAAffine3D const&);
template void KOVAPointOf<3>::Transform(KOVAMorph3D const&, bool);
template class KOVAWeightPointOf<2>;
template class KOVAWeightPointOf<3>;
