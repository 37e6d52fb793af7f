/*
 * Evaluates, converts and adjusts a polynomial patch whose coefficients are powers of parameters
 * normalised to 0 to 1. Nearly everything rests on a view of one row or column of the coefficient
 * grid as a polynomial in one variable, so that u and v share their code through an axis number.
 * Fixing one parameter collapses the grid to a single polynomial, which then gives points,
 * derivatives or an arc. Border changes and the Bezier conversions run over the lines of the grid
 * in the same way.
 */
#include "kova/piecewise/glib_pp_patch.h"

#include <algorithm>
#include <cmath>

#include "kova/base/KOVAScratch.h"
#include "kova/base/gk_errmgr.h"

#include "piecewise/arc_tools.h"
#include "piecewise/kernels/flat_arrays.h"
#include "piecewise/surface/patch_tools.h"

using kova::across;
using kova::widthOf;

namespace {

/// Room for a row or a column of four components up to degree 15.
using LineScratch = KOVAScratch<double, 64>;

/// Row (axis 0) or column `index` of the coefficients, as a polynomial along `axis`.
template <class Patch>
auto lineOf(Patch& patch, int axis, int index) {
  int const dim = patch.GetDim();
  int const rowSize = (patch.GetUDegree() + 1) * dim;
  // Coefficients are stored with u running fastest. In a bicubic patch of 3 components a row takes
  // 12 values: row 2 starts at 24 with a stride of 3, column 2 at 6 with a stride of 12.
  std::ptrdiff_t const spacing = axis == 0 ? rowSize : dim;
  return kova::PolynomialOf(patch.GetCoeff() + index * spacing, patch.GetDegree(axis), dim, axis == 0 ? dim : rowSize);
}

/// Calls `change` for all rows (axis 0) or all columns.
template <class Change>
void forEachLine(GLIB_PP_Patch& patch, int axis, Change const& change) {
  for (int index = 0; index <= patch.GetDegree(across(axis)); ++index) change(lineOf(patch, axis, index));
}

// On a range from 2 to 6, the parameter 3 becomes 0.25. The range must have a width, as it is the
// divisor.
double normalisedParam(GLIB_PP_Patch const& patch, int axis, double t) {
  GLIB_Interval const range = patch.GetInterval(axis);
  return (t - range.m_Start) / widthOf(range);
}

bool isInRange(GLIB_PP_Patch const& patch, int axis, double t) {
  auto const [start, end] = patch.GetInterval(axis);
  return start - t < GLIB_Shared::GetTol() && t - end < GLIB_Shared::GetTol();
}

/// The polynomial of the curve on which the parameter `axis` has the value `t`.
class IsoPolynomial {
 public:
  IsoPolynomial(GLIB_PP_Patch const& patch, int axis, double t)
      : _coeffs((patch.GetDegree(across(axis)) + 1) * patch.GetDim()),
        _view(_coeffs.data(), patch.GetDegree(across(axis)), patch.GetDim()) {
    double const share = normalisedParam(patch, axis, t);
    // Evaluating each line along `axis` leaves one coefficient of the remaining polynomial, so the
    // result has the degree of the other direction.
    for (int i = 0; i <= _view.degree; ++i) kova::evaluate(lineOf(patch, axis, i), share, _view[i]);
  }

  kova::ConstPolynomial view() const { return _view; }

 private:
  // The view points into this storage, so the storage must be declared first, and a view handed
  // out is valid only while the object lives.
  LineScratch _coeffs;
  kova::Polynomial _view;
};

// Derivatives are those of the stored components, weight included for a rational patch, and are
// taken by the normalised parameter. A parameter out of range is reported, but the evaluation goes
// on beyond the border.
bool derivativesAlong(GLIB_PP_Patch const& patch, int axis, KOVAPoint2D const& uv, int order, GLIB_Point* derivatives) {
  KOVA_CHECK(isInRange(patch, axis, uv[axis]));
  IsoPolynomial const curve(patch, across(axis), uv[across(axis)]);
  // As an arc, a constant curve would be of degree 1.
  if (!KOVA_CHECK(order <= std::max(patch.GetDegree(axis), 1))) return false;
  kova::writeDerivatives(curve.view(), normalisedParam(patch, axis, uv[axis]), order, derivatives);
  return true;
}

/// The arc of these coefficients over the patch's range along `axis`.
GLIB_PP_Arc arcAlong(GLIB_PP_Patch const& patch, int axis, kova::ConstPolynomial coeffs) {
  auto const [start, end] = patch.GetInterval(axis);
  GLIB_PP_Arc arc(coeffs.degree, start, end, patch.IsRational(), patch.GetDim(), nullptr);
  kova::assign(kova::polynomialOf(arc), coeffs);
  return arc;
}

// This is a line of coefficients and not in general a curve on the patch. Only index 0 is one: the
// start border, where all higher powers vanish. The caller owns the arc.
GLIB_PP_Arc* newLineArc(GLIB_PP_Patch const& patch, int axis, int index) {
  if (!KOVA_CHECK(index >= 0 && index <= patch.GetDegree(across(axis)))) return nullptr;
  return new GLIB_PP_Arc(arcAlong(patch, axis, lineOf(patch, axis, index)));
}

// The first line is the constant term across the patch, so replacing it shifts all of the patch
// and not just its start: with 1 + 3t, changing 1 to 2 moves the end from 4 to 5. A null arc or
// another degree is passed over silently.
void setFirstLine(GLIB_PP_Patch& patch, int axis, GLIB_PP_Arc const* arc) {
  if (arc && arc->GetDegree() == patch.GetDegree(axis) && KOVA_CHECK(arc->GetDim() == patch.GetDim()))
    kova::assign(lineOf(patch, axis, 0), kova::polynomialOf(*arc));
}

}  // namespace

GLIB_Point kova::pointAt(GLIB_PP_Patch const& patch, KOVAPoint2D uv) {
  for (int const axis : {0, 1}) {
    auto const [start, end] = patch.GetInterval(axis);
    // Parameters beyond the tolerance are reported and moved to the nearer border. Those within it
    // are used as they are, which continues the polynomial slightly.
    if (!KOVA_CHECK(isInRange(patch, axis, uv[axis]))) uv[axis] = uv[axis] < start ? start : std::min(end, uv[axis]);
  }
  GLIB_Point point(patch.GetDim());
  evaluate(IsoPolynomial(patch, 0, uv[0]).view(), normalisedParam(patch, 1, uv[1]), point.GetCoords().data());
  return point;
}

// Unlike the derivatives above, this one takes account of the weight if the patch is rational. It
// too is by the normalised parameter: over a range of width 2 it is twice the derivative by u or
// v.
KOVAPoint3D kova::tangentAt(GLIB_PP_Patch const& patch, int axis, KOVAPoint2D const& uv) {
  KOVA_CHECK(isInRange(patch, axis, uv[axis]));
  IsoPolynomial const curve(patch, across(axis), uv[across(axis)]);
  return inSpace(cartesianDerivative(curve.view(), patch.IsRational(), normalisedParam(patch, axis, uv[axis])));
}

// `axis` names the parameter held fixed, so the arc runs along the other one. Its coefficients are
// copied before the temporary polynomial goes away.
GLIB_PP_Arc kova::isoArc(GLIB_PP_Patch const& patch, int axis, double t) {
  return arcAlong(patch, across(axis), IsoPolynomial(patch, axis, t).view());
}

bool kova::snapEndBorder(GLIB_PP_Patch& patch, int axis, GLIB_PP_Arc const& arc) {
  bool const fits = arc.GetDim() == patch.GetDim() && arc.GetDegree() == patch.GetDegree(across(axis));
  // A line of degree 0 has a single coefficient, so its end could not move without its start.
  if (!fits || patch.GetDegree(axis) == 0) return false;
  // At the end the normalised parameter is 1, so a line's value there is the sum of its
  // coefficients. If line i ends on coefficient i of the arc, the whole border becomes the arc,
  // not just some points of it.
  for (int i = 0; i <= arc.GetDegree(); ++i) snapEnd(lineOf(patch, axis, i), polynomialOf(arc)[i]);
  return true;
}

GLIB_Bez_CntrMat kova::bezierPoints(GLIB_PP_Patch const& patch, GLIB_UVBox const& part, int uDegree, int vDegree) {
  int const dim = patch.GetDim();
  GLIB_PP_Patch elevated(uDegree, vDegree, 0, 1, 0, 1, patch.IsRational(), dim, nullptr);
  // Raising the degree in power form only adds zero coefficients, so the rows are copied into a
  // larger grid. The degrees asked for must therefore not be below those of the patch.
  for (int j = 0; j <= patch.GetVDegree(); ++j) assign(lineOf(elevated, 0, j), lineOf(patch, 0, j));

  for (int const axis : {0, 1}) {
    GLIB_Interval const& range = axis == 0 ? part.m_UInterval : part.m_VInterval;
    double const from = normalisedParam(patch, axis, range.m_Start);
    double const to = normalisedParam(patch, axis, range.m_End);
    GLIB_Interval const whole = patch.GetInterval(axis);
    // The exact comparison spares a full range the rounding of a needless restriction. Restricting
    // must come before the change of basis, because it works on powers.
    if (range.m_Start != whole.m_Start || range.m_End != whole.m_End)
      forEachLine(elevated, axis, [from, to](Polynomial line) { restrictTo(line, from, to); });
    forEachLine(elevated, axis, powerToBernstein);
  }
  // The patch has u running fastest and the matrix made here has v running fastest, hence the
  // transposition.
  return {uDegree, vDegree, dim, transposed(elevated.GetCoeff(), vDegree + 1, uDegree + 1, dim).data()};
}

GLIB_PP_Patch::GLIB_PP_Patch(int uDegree, int vDegree, double uStart, double uEnd, double vStart, double vEnd,
                             bool rational, double const* x, double const* y, double const* z, double const* w)
    : GLIB_PP_Patch(uDegree, vDegree, uStart, uEnd, vStart, vEnd, rational, kova::ComponentArrays{{x, y, z, w}}.dim(),
                    kova::ComponentArrays{{x, y, z, w}}.interleaved((uDegree + 1) * (vDegree + 1)).data()) {
  KOVA_CHECK(m_Dim == (rational ? 4 : 3));
}

// The other constructors end here. The coefficients are copied, so the arrays that those build for
// the call may be temporary.
GLIB_PP_Patch::GLIB_PP_Patch(int uDegree, int vDegree, double uStart, double uEnd, double vStart, double vEnd,
                             bool rational, int dim, double const* coeffs)
    : m_UStartParam(uStart),
      m_UEndParam(uEnd),
      m_VStartParam(vStart),
      m_VEndParam(vEnd),
      m_UDegree(uDegree),
      m_VDegree(vDegree),
      m_Dim(dim),
      m_pCoeffs(kova::copyOf(coeffs, (uDegree + 1) * (vDegree + 1) * dim)),
      m_IsRational(rational) {}

GLIB_PP_Patch::GLIB_PP_Patch(double uStart, double uEnd, double vStart, double vEnd, bool rational,
                             GLIB_Bez_CntrMat const& bezier)
    : GLIB_PP_Patch(bezier.m_UDegree, bezier.m_VDegree, uStart, uEnd, vStart, vEnd, rational, bezier.m_Dim,
                    bezier.m_pCntrPts.data()) {
  // The points were copied unchanged, so they must already come with u running fastest. Both
  // directions are then converted in place.
  for (int const axis : {0, 1}) forEachLine(*this, axis, kova::bernsteinToPower);
}

double* GLIB_PP_Patch::newComponent(int k) const {
  return kova::newArrayOf(kova::componentOf(GetCoeff(), (m_UDegree + 1) * (m_VDegree + 1), m_Dim, k));
}

GLIB_PP_Arc* GLIB_PP_Patch::GetUArc(int j) const { return newLineArc(*this, 0, j); }

GLIB_PP_Arc* GLIB_PP_Patch::GetVArc(int i) const { return newLineArc(*this, 1, i); }

GLIB_Bez_CntrMat* GLIB_PP_Patch::GetBezCntrMat(int uDegree, int vDegree) const {
  // The box takes both starts before both ends. It equals the patch's range exactly, so no
  // restriction takes place.
  GLIB_UVBox const whole(m_UStartParam, m_VStartParam, m_UEndParam, m_VEndParam);
  return new GLIB_Bez_CntrMat(
      kova::bezierPoints(*this, whole, std::max({uDegree, m_UDegree, 1}), std::max({vDegree, m_VDegree, 1})));
}

GLIB_Point* GLIB_PP_Patch::Eval(double u, double v) const { return new GLIB_Point(kova::pointAt(*this, {u, v})); }

bool GLIB_PP_Patch::EvalUDeriv(double u, double v, int order, GLIB_Point* derivatives) const {
  return derivativesAlong(*this, 0, {u, v}, order, derivatives);
}

bool GLIB_PP_Patch::EvalVDeriv(double u, double v, int order, GLIB_Point* derivatives) const {
  return derivativesAlong(*this, 1, {u, v}, order, derivatives);
}

// The product of two unit tangents is as long as the sine of the angle between them: 1 if they are
// perpendicular, 0.5 at 30 degrees. It is not scaled to length 1 afterwards.
GLIB_Point GLIB_PP_Patch::EvalNormal(double u, double v) const {
  return cross(kova::tangentAt(*this, 0, {u, v}).Normalize(), kova::tangentAt(*this, 1, {u, v}).Normalize());
}

GLIB_PP_Arc* GLIB_PP_Patch::MakeArcUIsoparam(double u) const { return new GLIB_PP_Arc(kova::isoArc(*this, 0, u)); }

GLIB_PP_Arc* GLIB_PP_Patch::MakeArcVIsoparam(double v) const { return new GLIB_PP_Arc(kova::isoArc(*this, 1, v)); }

// Returns 0 whether or not the arc fitted, unlike the snapping methods below, which return 1 only
// if the border was moved.
int GLIB_PP_Patch::SetUStartCoeffs(GLIB_PP_Arc const* arc) {
  setFirstLine(*this, 0, arc);
  return 0;
}

int GLIB_PP_Patch::SetVStartCoeffs(GLIB_PP_Arc const* arc) {
  setFirstLine(*this, 1, arc);
  return 0;
}

int GLIB_PP_Patch::SnapUEndTo(GLIB_PP_Arc const* arc) { return arc && kova::snapEndBorder(*this, 0, *arc) ? 1 : 0; }

int GLIB_PP_Patch::SnapVEndTo(GLIB_PP_Arc const* arc) { return arc && kova::snapEndBorder(*this, 1, *arc) ? 1 : 0; }

int GLIB_PP_Patch::reparameterize() {
  auto const isUnit = [this](int axis) { return std::abs(widthOf(GetInterval(axis)) - 1) < GLIB_Shared::GetZero(); };
  // Both widths must be 1 to skip the work. If only one is, its lines are scaled too, by a factor
  // of practically 1.
  if (isUnit(0) && isUnit(1)) return 0;
  for (int const axis : {0, 1}) {
    double const width = widthOf(GetInterval(axis));
    forEachLine(*this, axis, [width](kova::Polynomial line) { kova::scaleParameter(line, width); });
  }
  return 0;
}

void GLIB_PP_Patch::apply(KOVAMorph3D const& morph) {
  kova::transformCoefficients(m_pCoeffs, m_Dim, m_IsRational, morph);
}
