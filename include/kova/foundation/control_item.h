#pragma once

/// @file
/// The operations through which one algorithm serves every kind of *control item*: a weighted 2D point, a weighted 3D
/// point or a whole row of a net. A copy of a row shares its points, so generic code never copies an item and then
/// changes it; it assigns the result of one of these functions, which shares nothing with the operands.

#include "kova/foundation/KOVAPolygonNet.h"

namespace kova {

/// Names the container of an item; see `SequenceOf`.
template <class Item>
struct ItemTraits {
  using Sequence = KOVAPolygonOf<Item>;  ///< Points lie in a polygon.
};
/// Names the container of a row; see `SequenceOf`.
template <int Dim>
struct ItemTraits<KOVAPolygonOf<KOVAWeightPointOf<Dim>>> {
  using Sequence = KOVAPolygonNetOf<Dim>;  ///< Rows lie in a net.
};

/// The polygon of points or the net of rows. `SequenceOf<Item>(n, Item())` makes `n` places to assign items to, and
/// `value_type` leads back to the item.
template <class Item>
using SequenceOf = typename ItemTraits<Item>::Sequence;

/// An equal item that shares nothing with `x`.
template <class Item>
Item ownCopy(Item const& x) {
  return x.Copy();
}

/// a·x for a point.
template <int Dim>
KOVAWeightPointOf<Dim> scaled(double a, KOVAWeightPointOf<Dim> const& x) {
  return a * x;
}
/// a·x + b·y for points.
template <int Dim>
KOVAWeightPointOf<Dim> blend(double a, KOVAWeightPointOf<Dim> const& x, double b, KOVAWeightPointOf<Dim> const& y) {
  KOVAWeightPointOf<Dim> result;
  for (int i = 0; i <= Dim; ++i) result[i] = a * x[i] + b * y[i];
  return result;
}
/// a·x + b·y + c·z for points.
template <int Dim>
KOVAWeightPointOf<Dim> blend(double a, KOVAWeightPointOf<Dim> const& x, double b, KOVAWeightPointOf<Dim> const& y,
                             double c, KOVAWeightPointOf<Dim> const& z) {
  return blend(1.0, blend(a, x, b, y), c, z);
}

/// a·x for a row.
KOVAPolygonWeight3D scaled(double a, KOVAPolygonWeight3D const& x);
/// a·x + b·y for rows. Unequal sizes are reported, and the result is then a·x where `y` has no points.
KOVAPolygonWeight3D blend(double a, KOVAPolygonWeight3D const& x, double b, KOVAPolygonWeight3D const& y);
/// a·x + b·y + c·z for rows, with unequal sizes treated alike.
KOVAPolygonWeight3D blend(double a, KOVAPolygonWeight3D const& x, double b, KOVAPolygonWeight3D const& y, double c,
                          KOVAPolygonWeight3D const& z);

}  // namespace kova
