/*
 * Builds, evaluates, cuts and reverses a single arc held as power coefficients. They lie by rising
 * power, m_Dim numbers to a power, and are taken in a normalised parameter that is 0 at
 * m_StartParam and 1 at m_EndParam. Moving the two ends therefore leaves the coefficients alone,
 * while cutting or reversing rewrites them through the view that polynomialOf gives. Bezier points
 * are turned into powers on construction and recomputed on request.
 */
#include "kova/piecewise/glib_pp_arc.h"

#include <algorithm>
#include <cmath>

#include "kova/base/gk_domain.h"
#include "kova/base/gk_errmgr.h"

#include "piecewise/arc_tools.h"
#include "piecewise/kernels/flat_arrays.h"

using kova::polynomialOf;

GLIB_PP_Arc::GLIB_PP_Arc(int degree, double start, double end, bool rational, double const* x, double const* y,
                         double const* z, double const* w)
    : m_StartParam(start), m_EndParam(end), m_Degree(std::max(degree, 1)), m_IsRational(rational) {
  kova::ComponentArrays const components{{x, y, z, w}};
  m_Dim = components.dim();
  KOVA_CHECK(m_Dim >= (rational ? 2 : 1));
  std::vector<double> const given = components.interleaved(degree + 1);
  m_pCoeffs.assign(given.begin(), given.end());
  // Pads with zeros when the degree was raised to 1: a constant in 3D supplies 3 numbers and is
  // stored as 6, a line that does not move.
  m_pCoeffs.resize(static_cast<std::size_t>(m_Degree + 1) * m_Dim);
}

GLIB_PP_Arc::GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim, double const* coeffs)
    : m_StartParam(start),
      m_EndParam(end),
      m_Degree(std::max(degree, 1)),
      m_Dim(dim),
      m_pCoeffs(static_cast<std::size_t>(m_Degree + 1) * dim),
      m_IsRational(rational) {
  // Reads only the powers the caller has, not the raised degree. A null pointer leaves every
  // coefficient zero.
  if (coeffs) std::copy_n(coeffs, (std::max(degree, 0) + 1) * dim, m_pCoeffs.begin());
}

GLIB_PP_Arc::GLIB_PP_Arc(double start, double end, bool rational, GLIB_Point_Array const* coeffs)
    : m_StartParam(start), m_EndParam(end), m_IsRational(rational) {
  // Without points the arc keeps its default degree, dimension and coefficients, and only the
  // range and the rational flag are set.
  if (!coeffs || coeffs->m_NumPts < 1) return;
  m_Degree = coeffs->m_NumPts - 1;
  m_Dim = coeffs->m_Dim;
  m_pCoeffs.assign(coeffs->m_pPts.begin(), coeffs->m_pPts.end());
}

GLIB_PP_Arc::GLIB_PP_Arc(double start, double end, bool rational, GLIB_Bez_CntrPts const& bezier,
                         std::pmr::memory_resource* memory)
    : m_StartParam(start),
      m_EndParam(end),
      m_Degree(bezier.m_Degree),
      m_Dim(bezier.m_Dim),
      m_pCoeffs(bezier.m_pCntrPts.begin(), bezier.m_pCntrPts.end(), memory),
      m_IsRational(rational) {
  // The Bezier points were copied in as they are and are converted in place here. In one dimension
  // the points 1, 2, 4 become 1 + 2t + t², so the coefficients 1, 2, 1.
  kova::bernsteinToPower(polynomialOf(*this));
}

// This and the overloads below return an arc made with plain `new`, which the caller has to delete
// or hand to an owner.
GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc() { return new GLIB_PP_Arc(); }

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, double const* x,
                                             double const* y, double const* z, double const* w) {
  return new GLIB_PP_Arc(degree, start, end, rational, x, y, z, w);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(int degree, double start, double end, bool rational, int dim,
                                             double const* coeffs) {
  return new GLIB_PP_Arc(degree, start, end, rational, dim, coeffs);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(double start, double end, bool rational, GLIB_Point_Array const* coeffs) {
  return new GLIB_PP_Arc(start, end, rational, coeffs);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(double start, double end, bool rational, GLIB_Bez_CntrPts const& bezier) {
  return new GLIB_PP_Arc(start, end, rational, bezier);
}

GLIB_PP_Arc* GLIB_PP_Arc::Create_GLIB_PP_Arc(GLIB_PP_Arc const& other) { return new GLIB_PP_Arc(other); }

int GLIB_PP_Arc::SetStartParam(double start) {
  // The shape stays as it is and is merely run through over another range.
  m_StartParam = start;
  return 0;
}

int GLIB_PP_Arc::SetEndParam(double end) {
  m_EndParam = end;
  return 0;
}

// Skips the first m_Dim numbers, which are the start point: an arc is a mere point when every
// higher power vanishes. Degree 0 has none, so it counts as degenerate.
bool GLIB_PP_Arc::IsDegenerate() const {
  double const zero = GLIB_Shared::GetZero();
  return std::none_of(m_pCoeffs.begin() + m_Dim, m_pCoeffs.end(), [zero](double c) { return std::abs(c) > zero; });
}

GLIB_Point_Array* GLIB_PP_Arc::GetArcCoeffs() const {
  auto* const coeffs = new GLIB_Point_Array(m_Dim, m_Degree + 1);
  std::copy(m_pCoeffs.begin(), m_pCoeffs.end(), coeffs->m_pPts.begin());
  return coeffs;
}

double* GLIB_PP_Arc::Get1DimCoeff(int k) const {
  return kova::newArrayOf(kova::componentOf(GetCoeff(), m_Degree + 1, m_Dim, k));
}

int GLIB_PP_Arc::SetStartCoeff(int dim, double const* values) {
  if (dim != m_Dim) return 1;
  // Replaces the constant term only, so the whole arc shifts along with its start. A wrong
  // dimension is refused with 1 before anything is written.
  std::copy_n(values, dim, m_pCoeffs.begin());
  return 0;
}

int GLIB_PP_Arc::SetStartCoeff(GLIB_Point const* point) {
  return point ? SetStartCoeff(point->GetDim(), point->GetCoords().data()) : 1;
}

GLIB_Point GLIB_PP_Arc::Eval(double u) const {
  GLIB_Point point(m_Dim);
  kova::evaluate(polynomialOf(*this), GetNormalisedParam(u), point.GetCoords().data());
  return point;
}

bool GLIB_PP_Arc::EvalDeriv(double u, int order, GLIB_Point* derivatives) const {
  double const tolerance = GLIB_Shared::GetTol();
  KOVA_CHECK(m_StartParam - u < tolerance && u - m_EndParam < tolerance);
  // A derivative above the degree is refused and nothing is written to `derivatives`. The range
  // check above has no say in the result.
  if (!KOVA_CHECK(order <= m_Degree)) return false;
  kova::writeDerivatives(polynomialOf(*this), GetNormalisedParam(u), order, derivatives);
  return true;
}

GLIB_Bez_CntrPts* GLIB_PP_Arc::GetBezCntrPts(int degree) const {
  return new GLIB_Bez_CntrPts(kova::bezierPoints(*this, m_StartParam, m_EndParam, degree));
}

GLIB_Bez_CntrPts* GLIB_PP_Arc::GetBezCntrPts(double a, double b, int degree) const {
  Gk_Domain const range(m_StartParam, m_EndParam, Gk_Def::FuzzSnap);
  // Accepts a part that begins at or beyond the end, as on a closed curve, and brings it back into
  // the range. On [0, 1] the part from 1 to 1.25 becomes 0 to 0.25; its start needs the extra step
  // below, because the upper end can also stand for itself.
  if (a >= range.high() && b > range.high() && b - a <= range.length()) {
    a = range.principalParam(a);
    b = range.principalParam(b);
    if (a == range.high()) a = range.low();
  }
  KOVA_CHECK(range.isContained(a) && range.isContained(b));

  // Cuts that match both ends within the fuzz use the exact ends, so rounding in `a` and `b` does
  // not reach the points.
  bool const isWhole = Gk_Func::equal(GetNormalisedParam(a), 0, Gk_Def::FuzzSnap) &&
                       Gk_Func::equal(GetNormalisedParam(b), 1, Gk_Def::FuzzSnap);
  return isWhole ? GetBezCntrPts(degree) : new GLIB_Bez_CntrPts(kova::bezierPoints(*this, a, b, degree));
}

GLIB_PP_Arc* GLIB_PP_Arc::MakePPArc(double a, double b) const {
  double const zero = GLIB_Shared::GetZero();
  KOVA_CHECK(b > a);
  KOVA_CHECK(m_StartParam - a < zero && b - m_EndParam < zero);
  // The part first gets all coefficients, with the cuts as its range in normalised terms. On an
  // arc over [2, 6] the cut from 3 to 4 gives 0.25 to 0.5, and reparameterize then restricts the
  // coefficients to that stretch. The part keeps 0.25 to 0.5 as its range.
  auto* const part =
      new GLIB_PP_Arc(m_Degree, GetNormalisedParam(a), GetNormalisedParam(b), m_IsRational, m_Dim, GetCoeff());
  part->reparameterize();
  return part;
}

int GLIB_PP_Arc::Reverse() {
  // Swaps the ends of the coefficients, then mirrors the range: [2, 5] becomes [-5, -2], so the
  // point once at u is now at -u.
  kova::restrictTo(polynomialOf(*this), 1, 0);
  double const start = m_StartParam;
  m_StartParam = -m_EndParam;
  m_EndParam = -start;
  return 0;
}

int GLIB_PP_Arc::ReverseU() {
  // Steps from power to power and negates the first component only, which mirrors the arc in that
  // coordinate and keeps its direction of travel.
  for (std::size_t i = 0; i < m_pCoeffs.size(); i += m_Dim) m_pCoeffs[i] = -m_pCoeffs[i];
  return 0;
}

int GLIB_PP_Arc::reparameterize() {
  // Reads the range as a stretch of the coefficients' own parameter, as MakePPArc sets it up. The
  // range itself is not changed.
  kova::restrictTo(polynomialOf(*this), m_StartParam, m_EndParam);
  return 0;
}

void GLIB_PP_Arc::apply(KOVAMorph3D const& morph) {
  kova::transformCoefficients(m_pCoeffs, m_Dim, m_IsRational, morph);
}
