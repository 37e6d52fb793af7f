#include "kova/surfaces/gk_flat.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

#include "foundation/quotient_rule.h"
#include "surfaces/surface_support.h"

Gk_Flat3::Gk_Flat3(KOVAMatrixOfKOVAPoint3D const& derivatives, KOVAPoint3D const& normal)
    : KOVAMatrixOfKOVAPoint3D(derivatives), _normal(normal), _state(NormalState::Given) {}

Gk_Flat3::Gk_Flat3(KOVAPoint3D const& point, KOVAPoint3D const& du, KOVAPoint3D const& dv) : Gk_Flat3(2) {
  elem(0, 0) = point;
  elem(1, 0) = du;
  elem(0, 1) = dv;
}

Gk_Flat3::Gk_Flat3(KOVAPoint3D const& point, KOVAPoint3D const& du, KOVAPoint3D const& dv, KOVAPoint3D const& normal)
    : Gk_Flat3(Gk_Flat3(point, du, dv), normal) {}

namespace {

/// The unit vector along `vector`, also where its square would overflow or fall below the normal numbers; zero where
/// it has no length, or no finite one.
KOVAPoint3D directionOf(KOVAPoint3D const& vector) { return kova::lengthAndDirection(vector).second; }

/// The product of the unit vectors along `du` and `dv`, whose length is the sine of their angle. Zero where either
/// vanishes.
KOVAPoint3D sineVector(KOVAPoint3D const& du, KOVAPoint3D const& dv) { return cross(directionOf(du), directionOf(dv)); }

bool isAngle(KOVAPoint3D const& sine) { return sine.Length() > Gk_Def::FuzzReal; }

/// The normal that the first derivatives `du` and `dv` give, the unit vector along their product where they make an
/// angle and the product as it is elsewhere, and whether they make one. The angle is that of their unit vectors, so
/// that neither how fast the parameters run nor how large the surface is matters.
std::pair<KOVAPoint3D, bool> normalOf(KOVAPoint3D const& du, KOVAPoint3D const& dv) {
  KOVAPoint3D const sine = sineVector(du, dv);
  bool const isAngled = isAngle(sine);
  return {isAngled ? sine.Normalize() : cross(du, dv), isAngled};
}

}  // namespace

KOVAPoint3D Gk_Flat3::normal() const {
  if (_state == NormalState::Unknown) {
    _normal = uSize() >= 2 && vSize() >= 2 ? normalOf(elem(1, 0), elem(0, 1)).first : KOVAPoint3D();
    _state = NormalState::Computed;
  }
  return _normal;
}

bool Gk_Flat3::hasNormal() const {
  if (_state == NormalState::Given || _state == NormalState::Limit) {
    double const length = _normal.Length();
    return length > 0 && std::isfinite(length);
  }
  if (_state == NormalState::NoLimit || uSize() < 2 || vSize() < 2) return false;
  // The angle and the normal come from the same product, which is kept for `normal()`.
  if (_state == NormalState::Unknown) {
    auto const [normal, isAngled] = normalOf(elem(1, 0), elem(0, 1));
    _normal = normal;
    _state = NormalState::Computed;
    return isAngled;
  }
  return hasNormal(elem(1, 0), elem(0, 1));
}

void Gk_Flat3::setPoleNormal(KOVAPoint3D const& normal) {
  bool const isLimit = normal.Length() > 0;
  _normal = isLimit || uSize() < 2 || vSize() < 2 ? normal : cross(elem(1, 0), elem(0, 1));
  _state = isLimit ? NormalState::Limit : NormalState::NoLimit;
}

bool Gk_Flat3::hasNormal(KOVAPoint3D const& du, KOVAPoint3D const& dv) { return isAngle(sineVector(du, dv)); }

void Gk_Flat3::flipNormal() { _normal = -normal(); }

void Gk_Flat3::apply(Gk_BiLinMap const& map) {
  if (!map.isForward()) flipNormal();
  bool const isCross = map.isCross();
  if (isCross) transpose();

  double const perU = 1 / (isCross ? map.uRow.vScale : map.uRow.uScale);
  double const perV = 1 / (isCross ? map.vRow.uScale : map.vRow.vScale);
  double rowFactor = 1;
  for (int i = 0; i < uSize(); ++i, rowFactor *= perU) {
    double factor = rowFactor;
    for (int j = 0; j < vSize(); ++j, factor *= perV) elem(i, j) *= factor;
  }
}

void Gk_Flat3::apply(KOVAMorph3D const& morph) {
  for (int i = 0; i < uSize(); ++i)
    for (int j = 0; j < vSize(); ++j) elem(i, j).Transform(morph, i + j > 0);
  if (_state != NormalState::Unknown) _normal.Transform(morph.affine());
}

void Gk_Flat3::extractDeriv(KOVAMatrixOfKOVAWeightPoint3D const& homogeneous) {
  KOVA_CHECK(homogeneous.uSize() <= uSize());
  KOVA_CHECK(homogeneous.vSize() <= vSize());
  forgetNormal();

  int const size = std::min({homogeneous.uSize(), homogeneous.vSize(), uSize(), vSize()});
  if (size == 0) return;
  KOVAMatrixOfKOVAWeightPoint3D fitting(size, size);
  for (int k = 0; k < size; ++k)
    for (int l = 0; l < size; ++l) fitting.elem(k, l) = homogeneous.elem(k, l);
  KOVAMatrixOfKOVAPoint3D cartesian(size, size);
  kova::surfaceQuotients(fitting.elements().data(), size - 1, cartesian.elements().data());
  for (int k = 0; k < size; ++k)
    for (int l = 0; k + l < size; ++l) elem(k, l) = cartesian.elem(k, l);
}

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Flat3 const& frame) {
  out.line("Gk_Flat3 : ", frame.uSize());
  KOVAStreamFormatter::Indent const nested(out);
  for (int i = 0; i < frame.uSize(); ++i) {
    for (int j = 0; j < frame.vSize(); ++j) out << frame.elem(i, j) << KOVAStreamFormatter::separator;
    out << KOVAStreamFormatter::endLine;
  }
  return out << "Normal: " << frame._normal << KOVAStreamFormatter::endLine;
}
