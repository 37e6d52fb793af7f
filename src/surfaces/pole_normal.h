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
/// the size of the points there, |P| + |P_other|·step_other (largest components). The step is the parameter range of
/// a surface given by a formula, and the mean knot span divided by the degree for a B-spline net; a step that is not
/// finite and positive counts as 1. Everywhere else the angle of the first derivatives alone decides, as
/// `Gk_Flat3::hasNormal` says.
///
/// There the normal is the limit of the normals met coming in along the other parameter from inside the domain. Along
/// that line, Pu × Pv grows like δ^m·C_m, where C_m is the first coefficient of its series in δ that is more than
/// rounding: so the limit is C_m, turned over where δ^m is negative on the side the domain lies. With the domain on
/// both sides and m odd, the normals on the two sides are opposite, and there is no limit. A coefficient is more than
/// rounding where its terms make an angle by the rule of `Gk_Flat3::hasNormal`, and it is longer than the rounding of
/// its terms. A derivative of order i in u and j in v is taken to be as uncertain as `poleRounding`·ε times the
/// largest derivative of its order, or times |P|/(step_u^i·step_v^j), whichever is more: so that on a surface that is
/// all but a curve, whose normals are decided by the last bits of its points, there is no limit. And C_m counts only
/// where it rules the normals farther than `poleSpread` of the series' reach (see `limitNormal`).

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

/// How far, as a part of the reach across it, a recorded pole's line may spread and still be taken as collapsed.
inline constexpr double poleSpread = 1e-4;

namespace pole_detail {

inline double largestOf(KOVAPoint3D const& vector) {
  return std::max({std::abs(vector[0]), std::abs(vector[1]), std::abs(vector[2])});
}

inline double usable(double step) { return step > 0 && std::isfinite(step) ? step : 1; }

}  // namespace pole_detail

/// Which first derivatives of `frame` count as none, by the rule above, with these steps of u and v.
inline Vanishing vanishingOf(Gk_Flat3 const& frame, double uStep, double vStep) {
  using pole_detail::largestOf;
  using pole_detail::usable;
  double const size = largestOf(frame.elem(0, 0));
  double const du = largestOf(frame.elem(1, 0)) * usable(uStep);
  double const dv = largestOf(frame.elem(0, 1)) * usable(vStep);
  double const rounding = poleRounding * std::numeric_limits<double>::epsilon();
  bool const isDuNone = !(du > rounding * (size + dv));
  bool const isDvNone = !(dv > rounding * (size + du));
  if (isDuNone) return isDvNone ? Vanishing::Both : Vanishing::Du;
  return isDvNone ? Vanishing::Dv : Vanishing::Neither;
}

/// The unit limit of the normals at the place of `table`, where the first derivative along `axis` counts as none,
/// coming in along the other parameter from `inside`; zero where there is none. `uStep` and `vStep` are the steps of
/// the parameters, as above; `reach`, how far along the other parameter the derivatives hold, as the span of a net
/// inside, or the step of that parameter where it is not positive. A coefficient C_m counts only where, at
/// `poleSpread`·`reach` from the pole, δ^m·C_m is no shorter than each later δ^k·C_k: one that the next ones outgrow
/// so near is a trace of the tolerance, and the normals one meets are those of the next.
KOVAPoint3D limitNormal(PoleTable const& table, int axis, Inside inside, double uStep, double vStep, double reach = 0);

/// Whether the line of a recorded pole, along which the first derivative `recorded` runs, really collapses at `frame`:
/// whether its spread, that derivative (largest component) times `alongStep`, is within `FuzzPos` and no more than
/// `poleSpread` times the reach across it, the other first derivative times `acrossStep`. The latter is the step of the
/// parameter in the span that the normals inside come from: the spread decides the normals as far in as about
/// spread/reach steps, and only where that lies well within the span do they show a limit of their own. So the noise
/// that a moved model leaves on a pole's points counts as none; a line that a net about the size of the tolerance, or
/// a short span at its end, records as a pole, but whose points are apart by more than a small part of that reach,
/// keeps the normal of its derivatives.
inline bool isCollapsed(Gk_Flat3 const& frame, Vanishing recorded, double alongStep, double acrossStep) {
  using pole_detail::largestOf;
  using pole_detail::usable;
  if (frame.uSize() < 2 || frame.vSize() < 2 || (recorded != Vanishing::Du && recorded != Vanishing::Dv)) return false;
  int const along = recorded == Vanishing::Du ? 0 : 1;
  double const spread = largestOf(frame.elem(1 - along, along)) * usable(alongStep);
  double const reach = largestOf(frame.elem(along, 1 - along)) * usable(acrossStep);
  return spread <= Gk_Def::FuzzPos && spread <= poleSpread * reach;
}

/// The reach of `limitNormal` where the derivatives hold as far as the steps: none is given.
struct StepReach {
  double operator()(int /*axis*/) const { return 0; }
};

/// Where a first derivative of the filled `frame` counts as none, sets the frame's pole normal. `recorded` is a first
/// derivative that counts as none whatever its length, along a line that `isCollapsed` finds collapsed, or `Neither`.
/// Only there are
/// `fill(PoleTable&, axis)`, which writes the derivatives up to `poleOrder` for the limit along `axis`, and
/// `insideAlong(axis)`, which tells where the domain lies along that axis, and `reachAlong(axis)`, which gives the
/// reach of `limitNormal` along that axis, called.
template <class Fill, class InsideAlong, class ReachAlong = StepReach>
void settlePole(Gk_Flat3& frame, double uStep, double vStep, Vanishing recorded, Fill const& fill,
                InsideAlong const& insideAlong, ReachAlong const& reachAlong = {}) {
  if (frame.uSize() < 2 || frame.vSize() < 2) return;
  Vanishing vanishing = vanishingOf(frame, uStep, vStep);
  if (recorded != Vanishing::Neither)
    vanishing = vanishing == Vanishing::Neither || vanishing == recorded ? recorded : Vanishing::Both;
  if (vanishing == Vanishing::Neither) return;
  if (vanishing == Vanishing::Both) return frame.setPoleNormal({});
  int const axis = static_cast<int>(vanishing);
  PoleTable table;
  fill(table, 1 - axis);
  frame.setPoleNormal(limitNormal(table, axis, insideAlong(1 - axis), uStep, vStep, reachAlong(1 - axis)));
}

/// Fills `table` with `derivative(i, j)` for i + j up to `poleOrder`.
template <class Derivative>
void tabulatePole(PoleTable& table, Derivative const& derivative) {
  for (int i = 0; i <= poleOrder; ++i)
    for (int j = 0; i + j <= poleOrder; ++j) table[i * (poleOrder + 1) + j] = derivative(i, j);
}

/// `t` moved into the side `inside` by a little more than knots are told apart (4·`FuzzKnot`, or 4 units in the last
/// place of `t` where that is more), but not
/// beyond the middle of `range`: so that a span that ends at `t` is left for the one on that side. `t` itself where
/// the domain lies around it.
double towards(double t, Inside inside, Gk_Domain const& range);

/// Where `t` lies in `range` of a direction that is not periodic.
Inside insideOf(Gk_Domain const& range, double t);

}  // namespace kova
