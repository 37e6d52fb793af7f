#include "kova/surfaces/offset/gk_offsetsurface.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <type_traits>
#include <typeinfo>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"
#include "kova/surfaces/KOVAGkSurfCallBack.h"
#include "kova/surfaces/gk_boundedsurface.h"
#include "kova/surfaces/offset/OffsetSurfaceCallback.h"

#include "surfaces/offset/offset_inversion.h"
#include "surfaces/surface_support.h"

namespace {

/// Whether `offset` has a reference to ask; reports it where it has none, and then empties `frame`, if there is one,
/// as the empty B-spline surface does: zero entries and no normal.
bool canBeAsked(Gk_OffsetSurface3Def const& offset, Gk_Flat3* frame = nullptr) {
  if (KOVA_CHECK(offset.hasReference())) return true;
  if (frame) {
    std::ranges::fill(frame->elements(), KOVAPoint3D());
    frame->forgetNormal();
  }
  return false;
}

/// Fills `frame` from the innermost surface that is no offset, but in the parameters and the orientation of `surface`.
/// Returns how far `surface` lies from there along the frame's normal.
///
/// All offsets of one surface have the same normal, but only the innermost frame tells how that normal turns.
double evalInnermost(Gk_BaseSurface3 const& surface, KOVAPoint2D const& uv, Gk_Flat3& frame) {
  if (surface.GetGkSurfaceType3() == Gk_SurfaceType3::Offset) {
    // Each of these classes is final, so its exact type tells it, at less than a cast's cost on every evaluation.
    static_assert(std::is_final_v<Gk_OffsetSurface3> && std::is_final_v<Gk_BoundedSurface3> &&
                  std::is_final_v<Gk_Surface3>);
    std::type_info const& type = typeid(surface);
    if (type == typeid(Gk_OffsetSurface3)) {
      auto const& offset = static_cast<Gk_OffsetSurface3 const&>(surface);
      if (!canBeAsked(offset, &frame)) return 0;
      return offset.distance() + evalInnermost(*offset.ReferenceSurface(), uv, frame);
    }
    if (type == typeid(Gk_BoundedSurface3)) {
      auto const& bounded = static_cast<Gk_BoundedSurface3 const&>(surface);
      return evalInnermost(*bounded.surface(), Gk_Span(bounded.uSpan(), bounded.vSpan()).stick(uv), frame);
    }
    if (type == typeid(Gk_Surface3)) {
      auto const& wrapper = static_cast<Gk_Surface3 const&>(surface);
      double const distance = evalInnermost(*wrapper.surface(), wrapper.map().invert(uv), frame);
      wrapper.express(frame);
      return wrapper.isForward() == wrapper.map().isForward() ? distance : -distance;
    }
  }
  surface.eval(uv, &frame);
  return 0;
}

/// Moves the point of `frame` by `distance` along its normal and, in a frame with second derivatives, the first
/// derivatives with it. Where the frame has no normal, nothing moves.
///
/// The sums are taken on plain coordinates, in the order of the vector operations that they stand for.
void moveAlongNormal(Gk_Flat3& frame, double distance) {
  if (!frame.hasNormal()) return;
  using Vector = std::array<double, 3>;
  auto const vector = [](KOVAPoint3D const& point) { return Vector{point[0], point[1], point[2]}; };
  auto const cross = [](Vector const& a, Vector const& b) {
    return Vector{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto const dot = [](Vector const& a, Vector const& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto const moveBy = [&](KOVAPoint3D& point, Vector const& step) {
    for (int i = 0; i < 3; ++i) point[i] += step[i] * distance;
  };
  Vector const normal = vector(frame.normal());
  moveBy(frame.elem(0, 0), normal);
  // At a pole W vanishes, and how the normal turns there is not taken from it: the derivatives stay those of the base.
  if (frame.uSize() < 3 || frame.isSingular()) return;

  Vector const du = vector(frame.elem(1, 0));
  Vector const dv = vector(frame.elem(0, 1));
  // The length of W = Pu × Pv, negative where the normal was turned over.
  double const area = dot(normal, cross(du, dv));
  auto const turnOfNormal = [&](KOVAPoint3D const& changeOfDu, KOVAPoint3D const& changeOfDv) {
    Vector const first = cross(vector(changeOfDu), dv);
    Vector const second = cross(du, vector(changeOfDv));
    Vector const changeOfW{first[0] + second[0], first[1] + second[1], first[2] + second[2]};
    double const along = dot(normal, changeOfW);
    Vector turn;
    for (int i = 0; i < 3; ++i) turn[i] = (changeOfW[i] - normal[i] * along) / area;
    return turn;
  };
  Vector const turnAlongU = turnOfNormal(frame.elem(2, 0), frame.elem(1, 1));
  moveBy(frame.elem(1, 0), turnAlongU);
  Vector const turnAlongV = turnOfNormal(frame.elem(1, 1), frame.elem(0, 2));
  moveBy(frame.elem(0, 1), turnAlongV);
}

/// Whether the mirror image of `surface` has the mirror image of its normal. Surfaces that turn about an axis see to
/// that by reversing v.
bool keepsNormalInMirror(Gk_BaseSurface3 const& surface) {
  using Type = Gk_SurfaceType3;
  int const type = surface.GetGkSurfaceType3();
  if (type != Type::Offset)
    return type == Type::Cylinder || type == Type::Cone || type == Type::Torus || type == Type::Spun;
  KOVAGkSurfCallBack reader;
  surface.traverse(&reader);
  Gk_OffsetSurface3Def const* offset = reader.getOffsetSurfaceDef();
  return offset && offset->hasReference() && keepsNormalInMirror(*offset->ReferenceSurface());
}

}  // namespace

Gk_OffsetSurface3Def::Gk_OffsetSurface3Def(Gk_BaseSurface3Handle const& surface, double distance)
    : _reference(Gk_Surface3::Create(surface, true, {})), _distance(distance) {}

KOVIResult Gk_OffsetSurface3Def::GetBoundingBox(Gk_Span const&, KOVABox3D& box) const {
  canBeAsked(*this);
  return kova::noBox(box);
}

void Gk_OffsetSurface3Def::apply(KOVAMorph3D const& morph) {
  if (!canBeAsked(*this)) return;
  _reference->apply(morph);
  _distance *= morph.scaleFactor();
  if (morph.isMirror() && !keepsNormalInMirror(*_reference)) _distance = -_distance;
}

void Gk_OffsetSurface3Def::dump(KOVAStreamFormatter& out) const {
  out.line("Offset Surface");
  KOVAStreamFormatter::Indent const nested(out);
  out << KOVAStreamFormatter::margin << "Base Surface: ";
  if (canBeAsked(*this)) _reference->surface()->dump(out);
  out << KOVAStreamFormatter::endLine;
  out.line("Offset Distance: ", _distance);
}

Gk_BaseSurface3Handle Gk_OffsetSurface3::clone() const {
  if (!canBeAsked(*this)) return nullptr;
  Gk_Surface3Handle const reference = ReferenceSurface()->Copy();
  return reference ? new Gk_OffsetSurface3(Gk_OffsetSurface3Def(reference, distance())) : nullptr;
}

KOVAPoint3D Gk_OffsetSurface3::eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const {
  if (!canBeAsked(*this, frame)) return {};
  // The offset's point needs first derivatives, and its first derivatives need second ones. A square frame that has
  // them is filled in place, from zero entries as a frame of its own would start with.
  if (frame && frame->uSize() >= 3 && frame->vSize() == frame->uSize()) {
    std::ranges::fill(frame->elements(), KOVAPoint3D());
    frame->forgetNormal();
    double const total = distance() + evalInnermost(*ReferenceSurface(), uv, *frame);
    moveAlongNormal(*frame, total);
    return frame->elem(0, 0);
  }
  Gk_Flat3 full(frame ? std::max(frame->uSize(), 3) : 2);
  double const total = distance() + evalInnermost(*ReferenceSurface(), uv, full);
  moveAlongNormal(full, total);
  if (!frame) return full.elem(0, 0);

  for (int i = 0; i < frame->uSize(); ++i)
    for (int j = 0; j < std::min(frame->vSize(), full.vSize()); ++j) frame->elem(i, j) = full.elem(i, j);
  frame->takeNormalOf(full);
  return full.elem(0, 0);
}

KOVAPoint2D Gk_OffsetSurface3::invert(KOVAPoint3D const& point, Gk_Flat3* frame) const {
  if (!canBeAsked(*this, frame)) return {};
  return kova::invertOnOffset(*this, point, frame);
}

KOVAPoint2D Gk_OffsetSurface3::invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const {
  if (!canBeAsked(*this, frame)) return start;
  return Gk_BaseSurface3::invertNewton(point, frame, start);
}

Gk_Domain Gk_OffsetSurface3::uPrincipalRange() const {
  return canBeAsked(*this) ? ReferenceSurface()->uPrincipalRange() : Gk_Domain();
}

Gk_Domain Gk_OffsetSurface3::vPrincipalRange() const {
  return canBeAsked(*this) ? ReferenceSurface()->vPrincipalRange() : Gk_Domain();
}

KOVASnapper3D* Gk_OffsetSurface3::getSnapper() const {
  return canBeAsked(*this) ? ReferenceSurface()->getSnapper() : nullptr;
}

Gk_BaseSurface3Handle Gk_OffsetSurface3::flatten(Gk_Span const& span, Gk_ApproxInfo const* info,
                                                 Gk_SurfApproxInfoHandle* record) const {
  if (!canBeAsked(*this)) {
    if (record) *record = {};
    return nullptr;
  }
  OffsetSurfaceCallback const visitor(*this, span, info ? info->tolerance : 0, {});
  if (record) *record = visitor.approxInfo();
  return visitor.result();
}

KOVABSplineNetDef3D Gk_OffsetSurface3::bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                                               Gk_SurfApproxInfoHandle* record) const {
  Gk_BaseSurface3Handle const flat = flatten(span, info, record);
  return flat ? flat->bspline(span, info, record) : KOVABSplineNetDef3D();
}

void Gk_OffsetSurface3::traverse(Gk_SurfaceCallback3* visitor) const {
  if (!canBeAsked(*this)) return;
  kova::show<Gk_OffsetSurface3Def>(*this, visitor);
}
