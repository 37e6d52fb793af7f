#pragma once

#include "kova/base/KOVAPoint.h"
#include "kova/base/gk_linmap.h"

class KOVAStreamFormatter;

/// One row of an affine map of the parameter plane: (u, v) gives uScale u + vScale v + shift.
struct Gk_LinMapExt {
  double uScale;
  double vScale;
  double shift;

  Gk_LinMapExt(double uFactor, double vFactor, double offset) : uScale(uFactor), vScale(vFactor), shift(offset) {}
  /// The row that selects u, or v.
  explicit Gk_LinMapExt(bool isU) : Gk_LinMapExt(isU ? 1.0 : 0.0, isU ? 0.0 : 1.0, 0.0) {}
  /// The row that applies `map` to u, or to v.
  Gk_LinMapExt(Gk_LinMap const& map, bool isU);

  /// Whether all three coefficients agree within `FuzzReal`.
  bool operator==(Gk_LinMapExt const& other) const;
  /// The row as a function of u alone.
  Gk_LinMap getUMap() const { return Gk_LinMap(uScale, shift); }
  /// The row as a function of v alone.
  Gk_LinMap getVMap() const { return Gk_LinMap(vScale, shift); }
};

/// An affine map of the (u, v) parameter plane; the identity by default.
///
/// A map is *straight* when u' depends on u alone and v' on v alone, and *cross* when it exchanges the two.
struct Gk_BiLinMap {
  Gk_LinMapExt uRow{true};   ///< Gives u'.
  Gk_LinMapExt vRow{false};  ///< Gives v'.

  Gk_BiLinMap() = default;
  Gk_BiLinMap(Gk_LinMapExt const& u, Gk_LinMapExt const& v) : uRow(u), vRow(v) {}

  /// The image of `p`.
  KOVAPoint2D apply(KOVAPoint2D const& p) const {
    return {uRow.uScale * p[0] + uRow.vScale * p[1] + uRow.shift, vRow.uScale * p[0] + vRow.vScale * p[1] + vRow.shift};
  }
  /// The point whose image is `q`, with coordinates next to zero made exactly 0. A singular map is reported.
  KOVAPoint2D invert(KOVAPoint2D const& q) const;
  /// The map that undoes this one, with scales within `FuzzReal` of zero made exactly 0. A singular map is reported.
  Gk_BiLinMap inverse() const;
  /// Becomes the composition with `other`, in which this map acts first if `first` is set and last otherwise.
  Gk_BiLinMap& compose(Gk_BiLinMap const& other, bool first);
  /// Whether the map keeps the orientation of the plane. A singular map is reported.
  bool isForward() const;
  /// Whether the map is cross. One that is not straight either is reported, and counts as straight.
  bool isCross() const;
  /// For a straight or cross map, u' as a function of the one parameter on which it depends.
  Gk_LinMap mapOntoU() const { return isCross() ? uRow.getVMap() : uRow.getUMap(); }
  /// For a straight or cross map, v' as a function of the one parameter on which it depends.
  Gk_LinMap mapOntoV() const { return isCross() ? vRow.getUMap() : vRow.getVMap(); }
};

/// Not implemented: reports a failed check and writes nothing.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_BiLinMap const& map);
