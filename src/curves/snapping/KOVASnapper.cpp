/*
 * Decides when a point or unit vector is close enough to a target to be replaced by it, and runs
 * stacks of such snappers. A controller holds the tolerances and the comparison; a snapper without
 * one falls back on a shared default. A stack owns its entries and lets each work on what the one
 * before it left, so their order affects the result.
 */
#include "kova/curves/snapping/KOVASnapper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kova/base/gk_def.h"
#include "kova/base/gk_func.h"

namespace {

/// The target with each coordinate given the sign that brings it within the tolerance of the vector's.
template <int Dim>
std::optional<KOVAPointOf<Dim>> matchSigns(KOVAPointOf<Dim> target, KOVAPointOf<Dim> const& vector, double tolerance) {
  for (int i = 0; i < Dim; ++i) {
    // Each coordinate flips on its own, so mirror images match as well as opposites: for the
    // vector (0.6, -0.8) the target (0.6, 0.8) becomes (0.6, -0.8).
    if (!Gk_Func::equal(target[i], vector[i], tolerance)) target[i] = -target[i];
    if (!Gk_Func::equal(target[i], vector[i], tolerance)) return std::nullopt;
  }
  return target;
}

// In 3D the entry pushed last goes first, in 2D the one pushed first. Null entries are skipped.
template <int Dim, class Action>
void forEachInTurn(std::vector<std::unique_ptr<KOVASnapperOf<Dim>>>& entries, Action action) {
  auto const unlessNull = [&](auto& entry) {
    if (entry) action(entry);
  };
  if constexpr (Dim == 3) {
    std::for_each(entries.rbegin(), entries.rend(), unlessNull);
  } else {
    std::for_each(entries.begin(), entries.end(), unlessNull);
  }
}

}  // namespace

template <int Dim>
double KOVASnapControllerOf<Dim>::getVecTol() const {
  return Dim == 3 ? Gk_Def::FuzzReal : Gk_Def::FuzzSnap;
}

template <int Dim>
double KOVASnapControllerOf<Dim>::getPosTol() const {
  return Gk_Def::FuzzSnap;
}

template <int Dim>
bool KOVASnapControllerOf<Dim>::isOrthoSnap() const {
  return true;
}

template <int Dim>
bool KOVASnapControllerOf<Dim>::snapPos(Point const& target, Point* point) const {
  double const tolerance = getPosTol();
  // The tolerance holds for each coordinate, so the target's reach is a box, not a ball.
  for (int i = 0; i < Dim; ++i)
    if (!Gk_Func::equal(target[i], (*point)[i], tolerance)) return false;
  *point = target;
  return true;
}

template <int Dim>
bool KOVASnapControllerOf<Dim>::snapUnitVec(Point const& target, Point* vector) const {
  double const tolerance = getVecTol();
  if (std::optional<Point> const match = matchSigns(target, *vector, tolerance)) {
    *vector = *match;
    return true;
  }
  double const along = target * *vector;
  bool const straightens = isOrthoSnap() && std::abs(along) < tolerance;
  // Taking away the part along a unit target leaves the vector perpendicular to it: for the target
  // (0, 0, 1), (0.8, 0.6, 1e-9) becomes (0.8, 0.6, 0).
  if (straightens) *vector -= along * target;
  return straightens;
}

template <int Dim>
KOVASnapControllerOf<Dim> const& KOVASnapperOf<Dim>::policy() const {
  static Controller const defaultPolicy;
  Controller const* const controller = getCntl();
  return controller ? *controller : defaultPolicy;
}

template <int Dim>
KOVASnapperStackOf<Dim>::~KOVASnapperStackOf() {
  forEachInTurn(_entries, [](auto& entry) { entry.reset(); });
}

// The stack takes ownership but does not hand on its controller: `setCntl` reaches only the
// entries present when it is called.
template <int Dim>
void KOVASnapperStackOf<Dim>::push(KOVASnapperOf<Dim>* snapper) {
  _entries.emplace_back(snapper);
}

// Ownership passes to the caller. Null may mean an empty stack or a null entry.
template <int Dim>
KOVASnapperOf<Dim>* KOVASnapperStackOf<Dim>::pop() {
  if (_entries.empty()) return nullptr;
  KOVASnapperOf<Dim>* const top = _entries.back().release();
  _entries.pop_back();
  return top;
}

template <int Dim>
void KOVASnapperStackOf<Dim>::setCntl(KOVASnapControllerOf<Dim>* controller) {
  KOVASnapperOf<Dim>::setCntl(controller);
  forEachInTurn(_entries, [&](auto& entry) { entry->setCntl(controller); });
}

template <int Dim>
bool KOVASnapperStackOf<Dim>::snapPoint(KOVAPointOf<Dim>* point) {
  bool snapped = false;
  // `|=` does not short-circuit, so later entries still run after one has snapped.
  forEachInTurn(_entries, [&](auto& entry) { snapped |= entry->snapPoint(point); });
  return snapped;
}

template <int Dim>
bool KOVASnapperStackOf<Dim>::snapUnitVector(KOVAPointOf<Dim>* vector) {
  bool snapped = false;
  forEachInTurn(_entries, [&](auto& entry) { snapped |= entry->snapUnitVector(vector); });
  return snapped;
}

KOVAUnitVectorOrthogonalSnapper3D::KOVAUnitVectorOrthogonalSnapper3D(KOVAPoint3D const& a, KOVAPoint3D const& b,
                                                                     double tolerance)
    : _dotProduct(a * b), _isSnapped(std::abs(_dotProduct) < tolerance) {}

// The member templates are defined here, so other units can only link against the dimensions
// instantiated below.
template class KOVASnapControllerOf<2>;
template class KOVASnapControllerOf<3>;
template class KOVASnapperOf<2>;
template class KOVASnapperOf<3>;
template class KOVASnapperStackOf<2>;
template class KOVASnapperStackOf<3>;
