#pragma once

#include "kova/surfaces/gk_surface.h"

/// The points at a signed distance from a reference surface, along its normal, as plain data.
///
/// Copies share the reference. Of a definition that has none, such as one made on an empty handle, copying and the
/// accessors answer as for any other; the box, `apply` and `dump` report it, and change or write nothing of it.
class Gk_OffsetSurface3Def {
 public:
  /// No reference, distance 0.
  Gk_OffsetSurface3Def() = default;
  /// The offset of `surface` as its registered wrapper presents it; a surface that has none gets a plain, forward one.
  Gk_OffsetSurface3Def(Gk_BaseSurface3Handle const& surface, double distance);
  /// The offset of `reference`.
  Gk_OffsetSurface3Def(Gk_Surface3Handle const& reference, double distance)
      : _reference(reference), _distance(distance) {}
  /// The offset of the same reference as `other`, farther by `delta`.
  Gk_OffsetSurface3Def(Gk_OffsetSurface3Def const& other, double delta)
      : Gk_OffsetSurface3Def(other._reference, other._distance + delta) {}
  Gk_OffsetSurface3Def(Gk_OffsetSurface3Def const&) = default;             ///< Shares the reference.
  Gk_OffsetSurface3Def& operator=(Gk_OffsetSurface3Def const&) = default;  ///< Shares the reference.
  virtual ~Gk_OffsetSurface3Def() = default;

  /// The surface that is offset, and whose parameters the offset has.
  Gk_Surface3Handle const& ReferenceSurface() const { return _reference; }
  /// The distance: positive on the side to which the reference's normal points.
  double distance() const { return _distance; }
  /// Whether there is a reference, and a surface inside its wrapper.
  bool hasReference() const { return _reference.IsValid() && _reference->surface().IsValid(); }

  /// Computes no box: empties `box` and succeeds.
  virtual KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const;
  /// Transforms the reference, for all its holders, and scales the distance. Where a mirror turns the reference's
  /// normal over, the distance changes its sign, so that the offset stays on its side.
  void apply(KOVAMorph3D const& morph);
  /// Writes the surface inside the reference wrapper, and the distance.
  void dump(KOVAStreamFormatter& out) const;

 private:
  Gk_Surface3Handle _reference;
  double _distance = 0;
};

/// An offset as a surface. It has no poles, and its `dump` writes nothing.
///
/// Without a reference it is not `isDefined`: every query that would ask the reference reports it instead, and gives
/// what the empty B-spline surface gives, the origin and a frame without a normal, the parameters (0, 0) or the start
/// of a search, an empty domain, net, box or handle, and no snapper; a visitor is not called, and a transformation
/// changes nothing. Snapping, which offsets do not do, and the poles answer as always, without a report.
class Gk_OffsetSurface3 final : public Gk_BaseSurface3, public Gk_OffsetSurface3Def {
 public:
  /// The surface of this definition, whose reference it shares.
  explicit Gk_OffsetSurface3(Gk_OffsetSurface3Def const& definition) : Gk_OffsetSurface3Def(definition) {}
  /// The surface of the definition that these values make.
  Gk_OffsetSurface3(Gk_BaseSurface3Handle const& surface, double distance) : Gk_OffsetSurface3Def(surface, distance) {}

  /// The same offset of a `Copy` of the reference; the empty handle when that cannot be copied.
  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Offset; }
  bool isDefined() const override { return hasReference(); }

  /// A frame receives the offset's point and first derivatives; its normal and its higher entries are the
  /// reference's. Where the reference has no normal, as at a pole, there is no side to choose, and the point is the
  /// reference's.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// Starts from the foot on the reference, and ends with `invertNewton`. Where that is not the point and the reference
  /// is a B-spline surface, the nearest point of the offset is sought over the reference's pieces, as where the offset
  /// folds, or another stretch of the reference lies nearer than the offset's distance; the answer is never farther
  /// than the first one. `frame` is that of the parameters returned.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  KOVAPoint2D invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const override;
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  /// The offset over `span` as a surface of an explicit kind, with the same parameters: exact where the reference is a
  /// plane, sphere, cone or torus, and else an interpolating B-spline surface, whose error is not checked against
  /// `info`. The empty handle where there is none, as across the apex of a cone; see `OffsetSurfaceCallback`.
  /// `record` is emptied.
  ///
  /// The result is a registered wrapper, so this and `bspline` fall under the registry's rule of one thread at a time.
  Gk_BaseSurface3Handle flatten(Gk_Span const& span, Gk_ApproxInfo const* info, Gk_SurfApproxInfoHandle* record) const;
  using Gk_BaseSurface3::bspline;
  /// The net, and the record, of the surface that `flatten` gives; the empty net when it gives none.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override {
    return Gk_OffsetSurface3Def::GetBoundingBox(span, box);
  }

  void apply(KOVAMorph3D const& morph) override { Gk_OffsetSurface3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  /// The reference's snapper, which snaps to the reference and not to the offset.
  KOVASnapper3D* getSnapper() const override;
  using Gk_BaseSurface3::dump;
};

using Gk_OffsetSurface3Handle = KOVAHandle<Gk_OffsetSurface3>;  ///< A counted reference to an offset surface.
