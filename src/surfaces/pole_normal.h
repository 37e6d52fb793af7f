#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "kova/base/gk_def.h"
#include "kova/base/gk_domain.h"
#include "kova/surfaces/gk_flat.h"

/// @file
/// The normal where a first derivative counts as none, as at a pole or an apex.
///
/// A first derivative counts as none where it vanishes or is only the rounding of the points: where its largest
/// component, times the length of its parameter's step, is no more than `poleRounding` times the machine epsilon times
/// the size of the points there, S + |P_other|·(step_other + |t_other|) (largest components). S is |P|, or the size of
/// the numbers that the evaluation rounds where that is more, as the control points of a profile and the root of its
/// axis; |t_other| is the other parameter, whose own rounding moves the point along P_other. The step is the
/// parameter range of a surface given by a formula, and the mean knot span divided by the degree for a B-spline net,
/// or, where a first derivative counts as none by that, the span at the place divided by the degree where that is
/// shorter; a step that is not finite and positive counts as 1. Everywhere else the angle of the first derivatives
/// alone decides, as `Gk_Flat3::hasNormal` says.
///
/// There the normal is the limit of the normals met coming in along the other parameter from inside the domain. Along
/// that line, Pu × Pv grows like δ^m·C_m, where C_m is the first coefficient of its series in δ that is more than
/// rounding: so the limit is C_m, turned over where δ^m is negative on the side the domain lies. With the domain on
/// both sides and m odd, the normals on the two sides are opposite, and there is no limit. A coefficient is more than
/// rounding where its terms make an angle by the rule of `Gk_Flat3::hasNormal`, and it is longer than the rounding of
/// its terms. A derivative of order i in u and j in v is taken to be as uncertain as `poleRounding`·ε times the
/// largest derivative of its order, or times S/(step_u^i·step_v^j), whichever is more: so that on a surface that is
/// all but a curve, whose normals are decided by the last bits of its points, there is no limit. However near the pole
/// the later terms turn the normals, C_m decides those nearest it; but not where the derivative that counts as none is
/// still rounding as far in as C_m rules, as where a profile meets the axis again that soon: there the normals one
/// meets are those of the next coefficient; nor where the next coefficients overtake C_m before it outgrows the
/// rounding of those before it, and the product at the pole, for it rules no normals then: those one meets pass from
/// the rounding's to the next coefficient's, and C_m counts with the rounding that they must outgrow. Nor where the
/// next coefficients overtake C_m within the distance at which the evaluation still gives the pole's own frame, as
/// within the knot tolerance of a net's knot: the normals that it rules are met nowhere, and those met nearest the
/// pole are the next coefficient's, with C_m counted as rounding as before. Nor where the derivatives tell the surface
/// only as far in as a corner, as the next knot of a profile at which its derivative may jump, and the derivative that
/// counts as none stays rounding all the way there: the points that C_m rules lie on the pole up to their rounding, the
/// normals one meets are another piece's, and those nearest the pole the product's, or none. Nor is C_m the
/// limit where C_m outgrows the rounding of the coefficients before it, and the product at the pole, only farther in
/// than `poleSpread` of a step: the normals nearest the pole are then the product's, where the derivative that counts
/// as none is well more than its rounding, as on a recorded pole whose points lie apart by a little (see
/// `isCollapsed`), and the normals that it rules are met; elsewhere there is no limit. They are the product's too where
/// they never settle on C_m: where nowhere before the next coefficients overtake it do those and the product leave them
/// within `poleSettle` of it (see `limitNormal`).

namespace kova {

/// How many machine epsilons of the size of the points a first derivative may be and still count as none.
inline constexpr double poleRounding = 64;
/// The highest order of derivatives that the limit is sought from.
inline constexpr int poleOrder = 6;
/// The derivatives of total order up to `poleOrder`: (i, j) at i·(`poleOrder` + 1) + j.
using PoleTable = std::array<KOVAPoint3D, (poleOrder + 1) * (poleOrder + 1)>;

/// On which side of a parameter line the domain lies.
enum class Inside : int {
  Below = -1,  ///< The parameter decreases into the domain.
  Around = 0,  ///< The domain lies on both sides.
  Above = 1    ///< The parameter increases into the domain.
};

/// Which first derivatives of a frame count as none.
enum class Vanishing : int { Neither = -1, Du = 0, Dv = 1, Both = 2 };

/// The small part of a step within which the normals at a pole must be those of its limit, and of what the lines
/// gain across it that a recorded pole's line may spread and still be taken as collapsed.
inline constexpr double poleSpread = 1e-4;
/// How near, as an angle, the normals coming in to a pole must somewhere settle on the direction of the coefficient
/// that rules them, for that direction to be their limit.
inline constexpr double poleSettle = 1e-3;

/// The scales of the rounding at a place of a surface, by the rule above.
struct PoleScale {
  /// The steps of u and v.
  std::array<double, 2> steps{1, 1};
  /// The parameters of the place.
  std::array<double, 2> at{0, 0};
  /// The size of the numbers that the evaluation rounds, where that is more than the size of the point; 0 for none.
  double size = 0;
  /// How far from the place each parameter may lie and still be evaluated as the place's own, as within the knot
  /// tolerance of a knot of a net; 0 for none.
  std::array<double, 2> hidden{0, 0};
  /// How far in from the place along each parameter the derivatives that the limit is sought from tell the surface, as
  /// up to the next corner of a profile, where its derivative may jump; infinity for all the way.
  std::array<double, 2> reach{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
};

namespace pole_detail {

inline double largestOf(KOVAPoint3D const& vector) {
  return std::max({std::abs(vector[0]), std::abs(vector[1]), std::abs(vector[2])});
}

inline double usable(double step) { return step > 0 && std::isfinite(step) ? step : 1; }

/// How long a first derivative, times its step, may be and still count as none, by the rule above, where the other
/// one runs at `otherSpeed` (largest component) at the parameter `otherAt` with the step `otherStep`.
inline double noneBelow(double size, double otherSpeed, double otherStep, double otherAt) {
  return poleRounding * std::numeric_limits<double>::epsilon() *
         (size + otherSpeed * (usable(otherStep) + std::abs(otherAt)));
}

}  // namespace pole_detail

/// Which first derivatives of `frame` count as none, by the rule above, with the scales of `scale`.
inline Vanishing vanishingOf(Gk_Flat3 const& frame, PoleScale const& scale) {
  using pole_detail::largestOf;
  using pole_detail::noneBelow;
  using pole_detail::usable;
  double const size = std::max(largestOf(frame.elem(0, 0)), scale.size);
  double const uSpeed = largestOf(frame.elem(1, 0));
  double const vSpeed = largestOf(frame.elem(0, 1));
  bool const isDuNone = !(uSpeed * usable(scale.steps[0]) > noneBelow(size, vSpeed, scale.steps[1], scale.at[1]));
  bool const isDvNone = !(vSpeed * usable(scale.steps[1]) > noneBelow(size, uSpeed, scale.steps[0], scale.at[0]));
  if (isDuNone) return isDvNone ? Vanishing::Both : Vanishing::Du;
  return isDvNone ? Vanishing::Dv : Vanishing::Neither;
}

/// The unit limit of the normals at the place of `table`, where the first derivative along `axis` counts as none,
/// coming in along the other parameter from `inside`; zero where there is none. `scale` holds the scales of the
/// rounding, as above.
KOVAPoint3D limitNormal(PoleTable const& table, int axis, Inside inside, PoleScale const& scale);

/// Whether the line of a recorded pole, along which the first derivative `recorded` runs, really collapses at `frame`:
/// whether its spread, that derivative (largest component) times `alongStep`, is within `FuzzPos`, and its part across
/// the other first derivative no more than `poleSpread` times the part across it that the line gains one step away,
/// `twist` (the mixed derivative) times `acrossStep`. The latter is the step of the parameter in the span that the
/// normals inside come from: the spread decides the normals as far in as it outgrows what the lines gain, and only
/// where that lies well within a step do they show a limit of their own. So the noise that a moved model leaves on a
/// pole's points counts as none; a line that a net about the size of the tolerance, or a short span at its end,
/// records as a pole, but whose points are apart by more than a small part of what the lines gain across it, keeps
/// the normal of its derivatives.
inline bool isCollapsed(Gk_Flat3 const& frame, Vanishing recorded, KOVAPoint3D const& twist, double alongStep,
                        double acrossStep) {
  using pole_detail::largestOf;
  using pole_detail::usable;
  if (frame.uSize() < 2 || frame.vSize() < 2 || (recorded != Vanishing::Du && recorded != Vanishing::Dv)) return false;
  int const along = recorded == Vanishing::Du ? 0 : 1;
  KOVAPoint3D const& spread = frame.elem(1 - along, along);
  KOVAPoint3D const& across = frame.elem(along, 1 - along);
  return largestOf(spread) * usable(alongStep) <= Gk_Def::FuzzPos &&
         cross(across, spread).Length() <= poleSpread * cross(across, twist).Length() * usable(acrossStep);
}

/// For `settlePole`: the surface's steps are the same everywhere.
struct SameSteps {
  void operator()(PoleScale&) const {}
};

/// Where a first derivative of the filled `frame`, with the scales of `scale`, counts as none, sets the frame's pole
/// normal. `recorded` is a first derivative that counts as none whatever its length, along a line that `isCollapsed`
/// finds collapsed, or `Neither`. Only there are `fill(PoleTable&, axis, PoleScale&)`, which writes the derivatives up
/// to `poleOrder` for the limit along `axis` and may add to a copy of the scales what the evaluation hides there,
/// `insideAlong(axis)`, which tells where the domain lies along that axis, and `placeSteps(PoleScale&)` called, which
/// may put the steps of the place in place of the mean ones, as where a net's span there is far shorter than the
/// others; which first derivatives count as none is then told again with those.
template <class Fill, class InsideAlong, class PlaceSteps = SameSteps>
void settlePole(Gk_Flat3& frame, PoleScale const& scale, Vanishing recorded, Fill const& fill,
                InsideAlong const& insideAlong, PlaceSteps const& placeSteps = {}) {
  if (frame.uSize() < 2 || frame.vSize() < 2) return;
  auto const vanishingWith = [&](PoleScale const& steps) {
    Vanishing const own = vanishingOf(frame, steps);
    if (recorded == Vanishing::Neither) return own;
    return own == Vanishing::Neither || own == recorded ? recorded : Vanishing::Both;
  };
  if (vanishingWith(scale) == Vanishing::Neither) return;
  PoleScale atPole = scale;
  placeSteps(atPole);
  Vanishing const vanishing = vanishingWith(atPole);
  if (vanishing == Vanishing::Neither) return;
  if (vanishing == Vanishing::Both) return frame.setPoleNormal({});
  int const axis = static_cast<int>(vanishing);
  PoleTable table;
  fill(table, 1 - axis, atPole);
  frame.setPoleNormal(limitNormal(table, axis, insideAlong(1 - axis), atPole));
}

/// Fills `table` with `derivative(i, j)` for i + j up to `poleOrder`.
template <class Derivative>
void tabulatePole(PoleTable& table, Derivative const& derivative) {
  for (int i = 0; i <= poleOrder; ++i)
    for (int j = 0; i + j <= poleOrder; ++j) table[i * (poleOrder + 1) + j] = derivative(i, j);
}

/// `t` moved into the side `inside` by a little more than knots are told apart (4·`FuzzKnot`, or 4 units in the last
/// place of `t` where that is more) beyond `hidden`, the reach within which the evaluation takes a knot to lie at the
/// parameter; but not beyond the middle of `range`: so that a span that ends at `t` is left for the one on that side.
/// `t` itself where the domain lies around it.
double towards(double t, Inside inside, Gk_Domain const& range, double hidden = 0);

/// Where `t` lies in `range` of a direction that is not periodic: around it where the ends of `range` are within its
/// tolerance (or `FuzzKnot`) of each other.
Inside insideOf(Gk_Domain const& range, double t);

}  // namespace kova
