/*
 * Arithmetic on points whose dimension is known only at run time. Sum and difference copy the left
 * operand and hand over to the compound operators, so the result has the left operand's dimension.
 * Where two operands meet, commonDim settles how far the loop runs. The conversions to fixed-size
 * points give a default-constructed one when the dimension does not fit.
 */
#include "kova/piecewise/glib_point.h"

#include <algorithm>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

#include "piecewise/arc_tools.h"

namespace {

constexpr double samePointDistance = 1e-6;

// Operands of different dimension are reported, then combined as far as the shorter one goes: (5,
// 5, 5) += (1, 2) gives (6, 7, 5).
int commonDim(GLIB_Point const& a, GLIB_Point const& b) {
  KOVA_CHECK(a.GetDim() == b.GetDim());
  return std::min(a.GetDim(), b.GetDim());
}

}  // namespace

GLIB_Point::GLIB_Point(int dim, double const* values) : GLIB_Point(dim) {
  std::copy_n(values, m_Dim, GetCoords().begin());
}

// A bad index yields a per-thread dummy, zeroed at each such access, so a stray write stays out of
// the coordinates.
double& GLIB_Point::operator[](int i) {
  if (KOVA_CHECK(i >= 0 && i < m_Dim)) return GetCoords()[i];
  thread_local double nowhere;
  return nowhere = 0;
}

double GLIB_Point::operator[](int i) const { return KOVA_CHECK(i >= 0 && i < m_Dim) ? GetCoords()[i] : 0; }

// A zero vector stays as it is, since dividing by its length would give NaN.
void GLIB_Point::Normalize() {
  if (double const length = Length(); length != 0) *this = *this / length;
}

GLIB_Point& GLIB_Point::operator+=(GLIB_Point const& other) {
  int const dim = commonDim(*this, other);
  for (int k = 0; k < dim; ++k) GetCoords()[k] += other.GetCoords()[k];
  return *this;
}

GLIB_Point& GLIB_Point::operator-=(GLIB_Point const& other) {
  int const dim = commonDim(*this, other);
  for (int k = 0; k < dim; ++k) GetCoords()[k] -= other.GetCoords()[k];
  return *this;
}

GLIB_Point GLIB_Point::operator+(GLIB_Point const& other) const {
  GLIB_Point sum = *this;
  sum += other;
  return sum;
}

GLIB_Point GLIB_Point::operator-(GLIB_Point const& other) const {
  GLIB_Point difference = *this;
  difference -= other;
  return difference;
}

double GLIB_Point::operator*(GLIB_Point const& other) const {
  int const dim = commonDim(*this, other);
  double sum = 0;
  for (int k = 0; k < dim; ++k) sum += GetCoords()[k] * other.GetCoords()[k];
  return sum;
}

GLIB_Point GLIB_Point::operator*(double factor) const {
  GLIB_Point multiple = *this;
  for (double& coordinate : multiple.GetCoords()) coordinate *= factor;
  return multiple;
}

GLIB_Point GLIB_Point::operator/(double divisor) const {
  GLIB_Point quotient = *this;
  for (double& coordinate : quotient.GetCoords()) coordinate /= divisor;
  return quotient;
}

GLIB_Point GLIB_Point::VectorProduct(GLIB_Point const& a, GLIB_Point const& b) {
  KOVA_CHECK(a.GetDim() == 3);
  KOVA_CHECK(b.GetDim() == 3);
  return cross(kova::inSpace(a), kova::inSpace(b));
}

// Equality within a distance is not transitive: on a line, 0 equals 0.8e-6 and that equals 1.6e-6,
// but 0 does not equal 1.6e-6.
bool GLIB_Point::operator==(GLIB_Point const& other) const { return (*this - other).Length() <= samePointDistance; }

KOVAPoint2D GLIB_Point::getGkPt2() const {
  return m_Dim == 2 ? KOVAPoint2D::fromArray(GetCoords().data()) : KOVAPoint2D();
}

KOVAPoint3D GLIB_Point::getGkPt3() const {
  return m_Dim == 3 ? KOVAPoint3D::fromArray(GetCoords().data()) : KOVAPoint3D();
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, GLIB_Point const& point) {
  for (double const coordinate : point.GetCoords()) out << coordinate << "\t";
  return out;
}
