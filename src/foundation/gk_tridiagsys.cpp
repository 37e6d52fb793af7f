#include "kova/foundation/gk_tridiagsys.h"

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_func.h"

#include "foundation/knot_tools.h"

namespace {

using kova::cubic;

bool isClampedCubic(Gk_Partition const& knots) {
  return knots.degree() == cubic && knots.breakCount() >= 2 && knots.breaks().front().multiplicity == cubic &&
         knots.breaks().back().multiplicity == cubic;
}

}  // namespace

Gk_TriDiagSys::Gk_TriDiagSys(Gk_Partition const& knots, bool /*periodic*/) {
  if (!isClampedCubic(knots)) return;
  int const rows = knots.pointCount();
  for (KOVADynamicArray<double>* band : {&_upper, &_diagonal, &_lower}) band->reserve(rows);
  auto const interval = [flat = knots.flatKnots()](int i) { return flat[i + 1] - flat[i]; };
  auto const isZero = [&](int i) { return Gk_Func::equal(interval(i), 0, knots.tolerance()); };

  // The row of control point i - 1 belongs to flat knot i. The curve is evaluated there only at the last copy of a
  // simple or double break; every other data item is a Bezier point.
  for (int i = 1; i <= rows; ++i) {
    bool const atEnd = i <= 2 || i > rows - 2;
    if (atEnd || isZero(i) || (isZero(i - 1) && isZero(i - 2))) {
      addEquation(0, 1, 0);
      continue;
    }
    double const a = interval(i - 2);
    double const b = interval(i - 1);
    double const c = interval(i);
    double const d = interval(i + 1);
    addEquation(c * c / (a + b + c) / (b + c), (c * (a + b) / (a + b + c) + b * (c + d) / (b + c + d)) / (b + c),
                b * b / (b + c + d) / (b + c));
  }
}

void Gk_TriDiagSys::addEquation(double lower, double diagonal, double upper) {
  _lower.add(lower);
  _diagonal.add(diagonal);
  _upper.add(upper);
}

bool Gk_TriDiagSys::debug(KOVAStreamFormatter& out) const {
  for (int row = 0; row < size(); ++row) {
    for (int step = 1; step < row; ++step) out << "      ";
    out << _lower[row] << out.separator << _diagonal[row] << out.separator << _upper[row] << out.endLine;
  }
  return true;
}
