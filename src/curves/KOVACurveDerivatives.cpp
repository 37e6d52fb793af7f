/*
 * Holds a curve point in entry 0 and its k-th derivative in entry k, and converts them between
 * parameters or from homogeneous form.
 */
#include "kova/curves/KOVACurveDerivatives.h"

#include <algorithm>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

#include "foundation/quotient_rule.h"

template <int Dim>
void KOVACurveDerivativesOf<Dim>::setDerivative(int k, Point const& value) {
  if (_entries.empty()) {
    _entries.add(value);
  } else {
    _entries[k] = value;
  }
}

template <int Dim>
void KOVACurveDerivativesOf<Dim>::apply(Gk_LinMap const& map) {
  if (map.scale() == 1) return;
  // Under a map of scale 2 the first derivative is halved and the second quartered; the point in
  // entry 0 stays.
  double const rate = 1 / map.scale();
  double power = 1;
  for (int k = 1; k < size(); ++k) {
    power *= rate;
    _entries[k] *= power;
  }
}

template <int Dim>
void KOVACurveDerivativesOf<Dim>::extractDeriv(KOVADynamicArray<KOVAWeightPointOf<Dim>> const& homogeneous) {
  KOVA_CHECK(homogeneous.size() <= size());
  // Keeps the writing inside _entries even if execution goes on after a failed check.
  int const count = std::min(homogeneous.size(), size());
  if (count > 0) kova::curveQuotients(homogeneous.data(), count - 1, _entries.data());
}

template <int Dim>
void KOVACurveDerivativesOf<Dim>::dump(KOVAStreamFormatter& out) const {
  out.line("KOVACurveDerivatives", Dim, "D : ", size());
  KOVAStreamFormatter::Indent const nested(out);
  for (Point const& entry : _entries) out << entry << KOVAStreamFormatter::endLine;
}

template class KOVACurveDerivativesOf<2>;
template class KOVACurveDerivativesOf<3>;
