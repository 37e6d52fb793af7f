/*
 * Finds the point of a B-spline surface nearest to a target by brute force, as a reference for
 * tests. The constructor samples the surface on a grid that contains every break of the domain. A
 * query measures the target's distance to all samples, takes those that are least among their
 * neighbours as starts, and refines each by a guarded Newton iteration. Sampling and refinement
 * both evaluate through `jetAt`, which sums the net in homogeneous coordinates and then divides by
 * the weight.
 */
#include "support/surface_nearest_oracle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "support/basis_recursion.h"

namespace oracle {
namespace {

using Real = long double;
using Vector = std::array<Real, 3>;

Vector operator-(Vector a, Vector const& b) {
  for (int c = 0; c < 3; ++c) a[c] -= b[c];
  return a;
}
Vector operator*(Real factor, Vector a) {
  for (Real& x : a) x *= factor;
  return a;
}
Real dot(Vector const& a, Vector const& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// Every knot of a direction: the first break once more, each break as often as its multiplicity, the last once more.
std::vector<Real> flatKnots(Gk_Partition const& knots) {
  std::vector<Real> flat{knots.breaks().front().value};
  for (Gk_BreakPt const& point : knots.breaks()) flat.insert(flat.end(), point.multiplicity, point.value);
  flat.push_back(flat.back());
  return flat;
}

}  // namespace

/// The point and its derivatives up to the second order.
struct SurfaceNearest::Jet {
  Vector s, su, sv, suu, suv, svv;
};

SurfaceNearest::SurfaceNearest(KOVABSplineNetDef3D const& net, int perSpan)
    : _net(net), _uKnots(flatKnots(net.uKnots())), _vKnots(flatKnots(net.vKnots())) {
  auto const sampled = [perSpan](std::vector<Real> const& knots, int p) {
    std::vector<double> values;
    // With the extra knot at either end, this is the number of control points, and the domain runs
    // from `knots[p]` to `knots[count]`. A clamped cubic with breaks 0, 0.5 and 1 has the flat
    // knots 0 0 0 0 0.5 1 1 1 1, so `count` is 9 - 3 - 1 = 5 and the domain is [0, 1].
    int const count = static_cast<int>(knots.size()) - p - 1;
    for (int i = p; i < count; ++i) {
      // Repeated knots bound empty spans, which would only give the same value again.
      if (!(knots[i] < knots[i + 1])) continue;
      for (int k = 0; k < perSpan; ++k)
        values.push_back(static_cast<double>(knots[i] + (knots[i + 1] - knots[i]) * k / perSpan));
    }
    // Each span leaves out its upper end, which the next span starts with, so the end of the
    // domain is added here.
    values.push_back(static_cast<double>(knots[count]));
    // In a very short span, neighbouring values can round to the same double.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  };
  _us = sampled(_uKnots, net.uDegree());
  _vs = sampled(_vKnots, net.vDegree());
  for (double const u : _us)
    for (double const v : _vs) _samples.push_back(point({u, v}));
}

SurfaceNearest::Jet SurfaceNearest::jetAt(Real u, Real v) const {
  int const p = _net.uDegree();
  int const q = _net.vDegree();
  Recursion<Real> const across(_net.uKnots(), u);
  Recursion<Real> const along(_net.vKnots(), v);
  std::array<std::vector<Real>, 3> const uValues{across(0), across(1), across(2)};
  std::array<std::vector<Real>, 3> const vValues{along(0), along(1), along(2)};
  // The homogeneous sums, by orders in u and v: (0,0), (1,0), (0,1), (2,0), (1,1), (0,2).
  constexpr std::array<std::pair<int, int>, 6> orders{{{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}}};
  std::array<std::array<Real, 4>, 6> sums{};
  // Only the (p + 1)(q + 1) control points from `first()` on have basis functions that act at this
  // parameter.
  for (int a = 0; a <= p; ++a) {
    for (int b = 0; b <= q; ++b) {
      KOVAWeightPoint3D const& control = _net.controlPoint(across.first() + a, along.first() + b);
      KOVAPoint3D const weighted = control.GetWeightedCoords();
      std::array<Real, 4> const h{weighted[0], weighted[1], weighted[2], control.GetWeight()};
      for (int o = 0; o < 6; ++o) {
        Real const factor = uValues[orders[o].first][a] * vValues[orders[o].second][b];
        for (int c = 0; c < 4; ++c) sums[o][c] += factor * h[c];
      }
    }
  }
  auto const part = [&](int o) { return Vector{sums[o][0], sums[o][1], sums[o][2]}; };
  Real const w = sums[0][3], wu = sums[1][3], wv = sums[2][3], wuu = sums[3][3], wuv = sums[4][3], wvv = sums[5][3];
  Jet jet;
  // The quotient rule, solved step by step: the weighted sum is A = w s, so Au = wu s + w su gives
  // su, and Auu = wuu s + 2 wu su + w suu gives suu. Each line needs the ones before it, so their
  // order matters.
  jet.s = (1 / w) * part(0);
  jet.su = (1 / w) * (part(1) - wu * jet.s);
  jet.sv = (1 / w) * (part(2) - wv * jet.s);
  jet.suu = (1 / w) * (part(3) - 2 * wu * jet.su - wuu * jet.s);
  jet.suv = (1 / w) * (part(4) - wu * jet.sv - wv * jet.su - wuv * jet.s);
  jet.svv = (1 / w) * (part(5) - 2 * wv * jet.sv - wvv * jet.s);
  return jet;
}

KOVAPoint3D SurfaceNearest::point(KOVAPoint2D const& uv) const {
  Vector const s = jetAt(uv[0], uv[1]).s;
  return {static_cast<double>(s[0]), static_cast<double>(s[1]), static_cast<double>(s[2])};
}

// Newton's iteration on the squared distance, kept in the rectangle: a coordinate that lies on a side and would leave
// it is held there, and every step is halved until it brings the point nearer.
SurfaceNearest::Answer SurfaceNearest::refine(KOVAPoint3D const& target, int i, int j) const {
  Vector const goal{target[0], target[1], target[2]};
  std::array<Real, 2> const low{_us.front(), _vs.front()};
  std::array<Real, 2> const high{_us.back(), _vs.back()};
  std::array<Real, 2> uv{_us[i], _vs[j]};
  auto const gapAt = [&](std::array<Real, 2> const& at) {
    Vector const d = jetAt(at[0], at[1]).s - goal;
    return dot(d, d);
  };
  Real squared = gapAt(uv);
  for (int count = 0; count < 100; ++count) {
    Jet const jet = jetAt(uv[0], uv[1]);
    Vector const d = jet.s - goal;
    // `g` is half the gradient of the squared distance, and `a`, `b`, `c` are half its second
    // derivatives in uu, uv and vv. The common factor of one half cancels in the step.
    std::array<Real, 2> const g{dot(d, jet.su), dot(d, jet.sv)};
    Real const a = dot(jet.su, jet.su) + dot(d, jet.suu);
    Real const b = dot(jet.su, jet.sv) + dot(d, jet.suv);
    Real const c = dot(jet.sv, jet.sv) + dot(d, jet.svv);
    std::array<bool, 2> held{};
    for (int axis = 0; axis < 2; ++axis)
      held[axis] = (uv[axis] <= low[axis] && g[axis] > 0) || (uv[axis] >= high[axis] && g[axis] < 0);
    std::array<Real, 2> step{};
    Real const scale = dot(jet.su, jet.su) + dot(jet.sv, jet.sv);
    // The full Newton step is taken only where the matrix is positive definite; elsewhere it could
    // lead to a saddle or a maximum.
    if (!held[0] && !held[1] && a > 0 && a * c - b * b > 0) {
      Real const det = a * c - b * b;
      step = {(b * g[1] - c * g[0]) / det, (b * g[0] - a * g[1]) / det};
    } else {
      for (int axis = 0; axis < 2; ++axis) {
        // Each free coordinate moves by itself here. Where its curvature is not positive, dividing
        // by the squared lengths of the derivatives keeps the step pointing downhill.
        Real const curvature = axis == 0 ? a : c;
        if (!held[axis]) step[axis] = -g[axis] / (curvature > 0 ? curvature : scale);
      }
    }
    if (step[0] == 0 && step[1] == 0) break;
    bool moved = false;
    for (int halving = 0; halving < 60 && !moved; ++halving) {
      std::array<Real, 2> next{};
      for (int axis = 0; axis < 2; ++axis) next[axis] = std::clamp(uv[axis] + step[axis], low[axis], high[axis]);
      Real const nextSquared = gapAt(next);
      // The strict comparison lets the distance only fall, so the result is no farther than the
      // starting sample. It also turns down a NaN.
      if (nextSquared < squared) {
        moved = true;
        uv = next;
        squared = nextSquared;
      }
      step = {step[0] / 2, step[1] / 2};
    }
    // Even a step cut to 2^-59 of its length gained nothing, so the iteration has converged as far
    // as rounding allows.
    if (!moved) break;
  }
  return {{static_cast<double>(uv[0]), static_cast<double>(uv[1])}, static_cast<double>(std::sqrt(squared))};
}

SurfaceNearest::Answer SurfaceNearest::operator()(KOVAPoint3D const& target, int starts) const {
  int const nu = static_cast<int>(_us.size());
  int const nv = static_cast<int>(_vs.size());
  std::vector<double> gaps(_samples.size());
  for (std::size_t k = 0; k < _samples.size(); ++k) gaps[k] = _samples[k].DistanceTo(target);

  std::vector<std::pair<double, int>> minima;
  int nearest = 0;
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      // The samples are stored u-major, so `k / nv` and `k % nv` give the indices back: with `nv`
      // 9, sample 21 is i = 2, j = 3.
      int const k = i * nv + j;
      if (gaps[k] < gaps[nearest]) nearest = k;
      bool isLeast = true;
      for (int di = -1; di <= 1 && isLeast; ++di)
        for (int dj = -1; dj <= 1 && isLeast; ++dj) {
          int const ii = i + di, jj = j + dj;
          // Ties count as least, so a valley whose lowest samples are equal still yields a start.
          // Samples on a side are compared only with the neighbours they have.
          if ((di || dj) && ii >= 0 && ii < nu && jj >= 0 && jj < nv) isLeast = gaps[k] <= gaps[ii * nv + jj];
        }
      if (isLeast) minima.emplace_back(gaps[k], k);
    }
  }
  std::sort(minima.begin(), minima.end());
  if (static_cast<int>(minima.size()) > starts) minima.resize(starts);
  // Added after the cut, so that the nearest sample is refined whatever `starts` is. If it is in
  // the list already, refining it twice changes nothing.
  minima.emplace_back(gaps[nearest], nearest);

  // Starting from the unrefined sample means that a refinement counts only where it comes nearer.
  Answer best{{_us[nearest / nv], _vs[nearest % nv]}, gaps[nearest]};
  for (auto const& [gap, k] : minima) {
    Answer const refined = refine(target, k / nv, k % nv);
    if (refined.distance < best.distance) best = refined;
  }
  return best;
}

}  // namespace oracle
