/*
 * Answers questions about curves with values drawn from the fuzz input. Number and count mostly
 * pass on the plausible value they are given and now and then swap in an odd one, and fill and
 * newArray build on number. The curve identifiers are ignored, so two questions about one curve
 * can get answers that disagree. GetNurbsCurveData lends out arrays, and DeleteNurbsCurveData
 * takes them back, with _loans keeping the balance.
 */
#include "fuzz/import/arbitrary_exporter.h"

#include <algorithm>
#include <climits>

namespace {

// Caps knots and points, so that a count of INT_MAX does not turn into a huge allocation.
constexpr int longestArray = 1000;

}  // namespace

// Most callers draw this after writing their outputs, so a failure can come with values filled in.
KOVIResult ArbitraryExporter::result() { return _in.rarely(64) ? KOVIResult::Failure : KOVIResult::Success; }

// Most answers are plausible, or hardly any would get past the importer's checks.
double ArbitraryExporter::number(double plausible) {
  if (!_in.rarely(16)) return plausible;
  return _in.flag() ? _in.bits() : _in.extreme();
}

int ArbitraryExporter::count(int plausible) {
  // Callers pass at most longestArray, so adding 1 cannot overflow.
  return _in.rarely(32) ? _in.oneOf({0, -1, plausible - 1, plausible + 1, 40, INT_MAX, INT_MIN}) : plausible;
}

void ArbitraryExporter::fill(double* values, int n) {
  // For a negative n, generate_n writes nothing.
  std::generate_n(values, n, [&] { return number(_in.ordinary()); });
}

double* ArbitraryExporter::newArray(int n) {
  if (_in.rarely(64)) return nullptr;
  // A count of zero or less gives an empty array, not null.
  auto* const values = new double[std::max(n, 0)];
  fill(values, n);
  return values;
}

KOVIResult ArbitraryExporter::GetCurveType(KOVAIdentifier const&, KOVA3DCurveType& type) {
  type = _in.flag() ? static_cast<KOVA3DCurveType>(_in.between(-1, 7)) : KOVA3DCurveType::Nurbs;
  return result();
}

KOVIResult ArbitraryExporter::GetCurveParameterization(KOVAIdentifier const&, double& scale, double& shift,
                                                       bool& forward) {
  // Leaves all three outputs untouched.
  if (!_in.flag()) return KOVIResult::NotImplemented;
  Gk_LinMap const map = _in.map();
  scale = number(map.scale());
  shift = number(map.shift());
  forward = _in.flag();
  return result();
}

KOVIResult ArbitraryExporter::GetLinearCurveData(KOVAIdentifier const&, double* root, double* direction) {
  for (double* const vector : {root, direction}) fill(vector, 3);
  return result();
}

KOVIResult ArbitraryExporter::GetEllipticalCurveData(KOVAIdentifier const&, double& majorRadius, double& minorRadius,
                                                     double* center, double* xAxis, double* normal) {
  // The radii are drawn independently, so the minor one may be the larger.
  for (double* const radius : {&majorRadius, &minorRadius}) fill(radius, 1);
  for (double* const vector : {center, xAxis, normal}) fill(vector, 3);
  return result();
}

KOVIResult ArbitraryExporter::GetNurbsCurveData(KOVAIdentifier const&, int& degree, int& pointCount, double*& points,
                                                int& knotCount, double*& knots, int*& multiplicities, double*& weights,
                                                KOVAParamClosureType& closure) {
  // Failure is settled before the loan is counted. Past this point the call always succeeds, so
  // each counted loan has its arrays handed out.
  if (!result().IsSuccess()) return KOVIResult::Failure;
  ++_loans;
  int const p = _in.rarely() ? _in.between(6, 20) : _in.between(1, 5);
  // Only the reported degree may be odd. The multiplicities and the point count below go by p.
  degree = count(p);
  closure = static_cast<KOVAParamClosureType>(_in.between(0, 4));

  // Only the upper end is capped. A negative count is still reported, with empty arrays.
  knotCount = std::min(count(_in.between(2, 12)), longestArray);
  knots = new double[std::max(knotCount, 0)];
  multiplicities = new int[std::max(knotCount, 0)];
  double knot = _in.ordinary();
  // Wide enough for a thousand multiplicities of INT_MAX, which would overflow an int.
  long long total = 0;
  for (int i = 0; i < knotCount; ++i) {
    // Tiny steps can vanish: near 1e8 doubles lie about 1.5e-8 apart, so adding 1e-10 repeats the
    // knot.
    knot += _in.oneOf({1.0, 0.3, 2.5, 1e-5, 1e-10, 1e-13, 1e8});
    knots[i] = number(knot);
    bool const isEnd = i == 0 || i == knotCount - 1;
    multiplicities[i] = count(_in.flag() ? _in.between(1, p + 2) : isEnd ? p : 1);
    total += multiplicities[i];
  }

  // With p = 3 and multiplicities 3, 1, 1, 3 the total is 8, which gives 8 - 3 + 1 = 6 points. The
  // outer clamp limits what count may swap in, so 3 * pointCount stays within 3000.
  pointCount =
      std::clamp(count(static_cast<int>(std::clamp<long long>(total - p + 1, 0, longestArray))), -1, longestArray);
  weights = _in.flag() ? newArray(pointCount) : nullptr;
  points = newArray(3 * pointCount);
  return KOVIResult::Success;
}

KOVIResult ArbitraryExporter::DeleteNurbsCurveData(double*& points, double*& knots, int*& multiplicities,
                                                   double*& weights) {
  // Counted on every call, so giving back more than was lent takes the balance below zero.
  --_loans;
  return KOVAGkGeometryExporter::DeleteNurbsCurveData(points, knots, multiplicities, weights);
}
