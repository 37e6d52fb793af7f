/*
 * Turns the fuzzer's bytes into numbers, parameters, vectors and maps. Each draw takes bytes from
 * the front of one shared span, so the order of the draws decides what an input means, and
 * reordering them changes what a saved input does.
 */
#include "fuzz/support/input.h"

#include <bit>
#include <cmath>
#include <limits>

using Limits = std::numeric_limits<double>;

int Input::byte() {
  // With 0 for every missing byte, between gives its low end, flag gives false and oneOf its first
  // item.
  if (isEmpty()) return 0;
  int const first = _bytes.front();
  _bytes = _bytes.subspan(1);
  return first;
}

double Input::extreme() {
  double const size = oneOf({0.0, Limits::denorm_min(), 1e-300, 1e-160, 1e-13, 1e-7, 3e9, 1e16, 1e160, 1e300,
                             Limits::max(), Limits::infinity(), Limits::quiet_NaN()});
  return flag() ? -size : size;
}

double Input::bits() {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word = word << 8 | byte();
  return std::bit_cast<double>(word);
}

// On either side of each of the library's tolerances.
double Input::nearMiss(double t) {
  // Zero is listed three times to make exact hits more frequent. At t = 4 a gap of 2e-16 is lost
  // to rounding as well.
  double const gap = oneOf({0.0, 0.0, 0.0, 2e-16, 9e-13, 2e-12, 9e-11, 1.1e-10, 1.9e-10, 1e-8, 9e-6, 2e-5, 1e-3});
  return flag() ? t - gap : t + gap;
}

double Input::parameter(Gk_Domain const& domain) {
  Gk_Domain const range = domain.isFinite() ? domain : Gk_Domain(-4, 4);
  switch (between(0, 7)) {
    case 4:
      return nearMiss(range.low());
    case 5:
      return nearMiss(range.high());
    case 6:
      // The fraction runs from -5.12 to 5.08, so most draws fall outside the range.
      return range.locate(ordinary());
    case 7:
      return extreme();
    default:
      return range.locate(between(0, 255) / 255.0);
  }
}

double Input::parameter(Gk_Partition const& knots) {
  // The test for no breaks also keeps the remainder below from dividing by zero.
  if (knots.breakCount() == 0 || !rarely(3)) return parameter(knots.domain());
  return nearMiss(knots.value(byte() % knots.breakCount()));
}

KOVAPoint3D Input::direction() {
  KOVAPoint3D const vector{ordinary(), ordinary(), ordinary()};
  return vector.Length() > 0 ? vector : KOVAPoint3D(0, 0, 1);
}

template <int Dim>
KOVAMorphOf<Dim> Input::morph() {
  KOVAAffineOf<Dim> turn;
  if constexpr (Dim == 3) turn = KOVAMorph3D{direction(), ordinary()}.affine();
  KOVAPointOf<Dim> shift;
  for (int i = 0; i < Dim; ++i) shift[i] = ordinary();
  return {turn, shift, oneOf({1.0, -1.0, 2.5, 1e-3, 1e3})};
}

template KOVAMorph2D Input::morph();
template KOVAMorph3D Input::morph();

// No scale is zero, which keeps the map invertible. Braces fix the order of the draws: scale, then
// offset.
Gk_LinMap Input::map() { return {oneOf({1.0, -1.0, 2.0, -0.3, 1e-3, -1e3}), oneOf({0.0, 0.0, 1.0, -2.7, 1e5})}; }

Gk_BiLinMap Input::planeMap() {
  bool const isCross = flag();
  return {Gk_LinMapExt(map(), !isCross), Gk_LinMapExt(map(), isCross)};
}
