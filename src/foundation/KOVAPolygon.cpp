/*
 * Provides arithmetic, resizing, closing tests and printing for polygons of plain and weighted
 * points in 2D and 3D. The base class reaches points through `size()` and `GetPoint()` or through
 * shared helpers, so one body serves the different point types, while the template holds the typed
 * array and changes its length. The free operators at the end return new polygons for 3D weighted
 * points.
 */
#include "kova/foundation/KOVAPolygon.h"

#include <algorithm>

#include "kova/base/gk_def.h"
#include "kova/foundation/control_item.h"

#include "foundation/sequence.h"

namespace {

// Null unless specialized: a point type added to the instantiations below also needs a name here,
// or `Dump` passes a null title.
template <class Point>
constexpr char const* polygonName = nullptr;
template <>
constexpr char const* polygonName<KOVAPoint2D> = "KOVAPolygon2D";
template <>
constexpr char const* polygonName<KOVAPoint3D> = "KOVAPolygon3D";
template <>
constexpr char const* polygonName<KOVAWeightPoint2D> = "KOVAPolygonWeight2D";
template <>
constexpr char const* polygonName<KOVAWeightPoint3D> = "KOVAPolygonWeight3D";

}  // namespace

void KOVAPolygon::Dump(KOVAStreamFormatter& out) const { kova::dumpItems(out, *this); }

KOVAPolygon& KOVAPolygon::operator+=(KOVAPolygon const& other) {
  return kova::combineItems(*this, other, [](KOVAPoint& point, KOVAPoint const& term) { point += term; });
}

KOVAPolygon& KOVAPolygon::operator-=(KOVAPolygon const& other) {
  return kova::combineItems(*this, other, [](KOVAPoint& point, KOVAPoint const& term) { point -= term; });
}

KOVAPolygon& KOVAPolygon::operator*=(double factor) {
  for (int i = 0, n = size(); i < n; ++i) GetPoint(i) *= factor;
  return *this;
}

KOVAPolygon& KOVAPolygon::operator/=(double divisor) {
  for (int i = 0, n = size(); i < n; ++i) GetPoint(i) /= divisor;
  return *this;
}

KOVAPolygon& KOVAPolygon::operator*=(KOVADynamicArray<double> const& factors) {
  return kova::scaleItems(*this, factors, [](KOVAPoint& point, double factor) { point *= factor; });
}

KOVAPolygon& KOVAPolygon::operator/=(KOVADynamicArray<double> const& divisors) {
  return kova::scaleItems(*this, divisors, [](KOVAPoint& point, double divisor) { point /= divisor; });
}

KOVAPolygon& KOVAPolygon::makePeriodic(int n, int period) {
  // The helper picks the index pairs and the lambda copies one point, so the point type need not
  // be known here.
  kova::extendPeriodically(*this, n, period, [this](int target, int source) { GetPoint(target) = GetPoint(source); });
  return *this;
}

KOVAPolygon& KOVAPolygon::makeOpen(int nFront, int nBack) { return kova::dropEnds(*this, nFront, nBack); }

bool KOVAPolygon::IsWithinTolerance(KOVAPolygon const& other, double tolerance) const {
  return kova::isWithinTolerance(*this, other, tolerance);
}

bool KOVAPolygon::isClosed() const { return kova::endsMeet(*this); }

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, KOVAPolygon const& polygon) {
  polygon.Dump(out);
  return out;
}

template <class Point>
bool KOVAPolygonOf<Point>::frontGrow(int n) {
  // Old points shift up by `n`: with 4 points and n = 2, the former point 0 lands at index 2. An
  // `n` of zero or less changes nothing and still returns true.
  if (n > 0) insert(0, Point(), n);
  return true;
}

template <class Point>
bool KOVAPolygonOf<Point>::endGrow(int n) {
  // Inserting at `size()` appends, so existing indices keep their points.
  if (n > 0) insert(size(), Point(), n);
  return true;
}

template <class Point>
bool KOVAPolygonOf<Point>::frontShrink(int n) {
  if (n > 0) _points.remove(0, n);
  return true;
}

template <class Point>
bool KOVAPolygonOf<Point>::endShrink(int n) {
  // Of 6 points with n = 2, removal starts at index 4 and takes the last two. `n` must not exceed
  // `size()`, or the start turns negative.
  if (n > 0) _points.remove(size() - n, n);
  return true;
}

template <class Point>
void KOVAPolygonOf<Point>::reverse() {
  std::reverse(begin(), end());
}

template <class Point>
void KOVAPolygonOf<Point>::Dump(KOVAStreamFormatter& out) const {
  kova::dumpTitle(out, polygonName<Point>, size());
  KOVAStreamFormatter::Indent const nested(out);
  // The qualified name is needed to reach the base version; a bare `Dump(out)` would call this
  // function again.
  KOVAPolygon::Dump(out);
}

template class KOVAPolygonOf<KOVAPoint2D>;
template class KOVAPolygonOf<KOVAPoint3D>;
template class KOVAPolygonOf<KOVAWeightPoint2D>;
template class KOVAPolygonOf<KOVAWeightPoint3D>;

KOVAPolygonWeight3D operator+(KOVAPolygonWeight3D const& a, KOVAPolygonWeight3D const& b) {
  return kova::blend(1.0, a, 1.0, b);
}

KOVAPolygonWeight3D operator-(KOVAPolygonWeight3D const& a, KOVAPolygonWeight3D const& b) {
  // Subtraction is a blend with factor -1 on `b`, so it shares its helper with addition.
  return kova::blend(1.0, a, -1.0, b);
}

KOVAPolygonWeight3D operator*(KOVAPolygonWeight3D const& polygon, double factor) {
  return kova::scaled(factor, polygon);
}

KOVAPolygonWeight3D operator*(double factor, KOVAPolygonWeight3D const& polygon) { return polygon * factor; }

KOVAPolygonWeight3D operator/(KOVAPolygonWeight3D const& polygon, double divisor) {
  // The loop divides in place, so it works on a copy to leave the operand unchanged.
  KOVAPolygonWeight3D result = polygon.Copy();
  for (KOVAWeightPoint3D& point : result) point /= divisor;
  return result;
}
