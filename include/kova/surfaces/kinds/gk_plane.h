#pragma once

#include "kova/base/KOVAMorph.h"
#include "kova/base/KOVAPoint.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/surfaces/gk_basesurface.h"

/// The plane P(u, v) = root + u·U + v·V, as plain data.
///
/// The axes are used as they stand. They may have any lengths and meet at any angle, so the parameters are affine
/// coordinates; the caller keeps them from being parallel.
class Gk_Plane3Def {
 public:
  /// Three zero points.
  Gk_Plane3Def() = default;
  /// From the point at (0, 0) and the two axis vectors.
  Gk_Plane3Def(KOVAPoint3D const& root, KOVAPoint3D const& uAxis, KOVAPoint3D const& vAxis);
  /// The plane through `root` with this normal: U is some unit vector perpendicular to it, and V = `normal` × U, so
  /// V is as long as `normal`.
  Gk_Plane3Def(KOVAPoint3D const& root, KOVAPoint3D const& normal);

  KOVAPoint3D const& rootPoint() const { return _root; }  ///< The point at (0, 0).
  KOVAPoint3D const& uAxis() const { return _uAxis; }     ///< The derivative in u.
  KOVAPoint3D const& vAxis() const { return _vAxis; }     ///< The derivative in v.
  /// The unit vector along U × V, whatever the size of the axes. Zero where they span no plane: where an axis has no
  /// length, or the sine of their angle is at most `FuzzReal`, as a frame of them has no normal.
  KOVAPoint3D normal() const;
  /// The morph that takes (x, y, z) to root + x·U + y·V + z·`normal()`. It is rigid only for orthonormal axes.
  KOVAMorph3D fetchMorph() const;

  /// Transforms the plane; every point keeps its parameters.
  void apply(KOVAMorph3D const& morph);
  /// Writes the root and the axes.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVAPoint3D _root;
  KOVAPoint3D _uAxis;
  KOVAPoint3D _vAxis;
};

/// A plane as a surface. Neither direction has a principal range.
class Gk_Plane3 final : public Gk_BaseSurface3, public Gk_Plane3Def {
 public:
  /// The plane of this definition.
  explicit Gk_Plane3(Gk_Plane3Def const& definition) : Gk_Plane3Def(definition) {}
  /// The plane through `root` with this normal.
  Gk_Plane3(KOVAPoint3D const& root, KOVAPoint3D const& normal) : Gk_Plane3Def(root, normal) {}

  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Plane; }
  bool isAnalytic() const override { return true; }

  /// Writes the point and the two first derivatives to a frame, and leaves its other entries alone.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// The parameters of the orthogonal projection of `point`, whatever the size of the axes or their angle; beyond the
  /// largest double, the largest double. Axes that span no plane, those of a frame without a normal (an axis without
  /// length, or a sine of their angle of at most `FuzzReal`), give the projection onto the u axis with v = 0 (onto the
  /// v axis if u has no length, and (0, 0) if neither has). Where the axes are close, the parameters grow as the
  /// distance across the u axis over that sine, and so does the rounding of the point they give.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  /// The bilinear net through the corners of `span`, with the plane's parameters. An interval that runs backwards is
  /// taken the other way round, and one without length gives a double break. Where the corners overflow, the net is
  /// empty and the record too.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_Plane3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  /// A new `Gk_Plane3Snapper`, which the caller owns.
  KOVASnapper3D* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override { Gk_Plane3Def::dump(out); }
};

using Gk_Plane3Handle = KOVAHandle<Gk_Plane3>;  ///< A counted reference to a plane.

/// Snaps points to their foot on a plane, and unit vectors to its normal and its axes (to those of them that exist).
///
/// Points follow the plane when it is transformed; the three directions stay those that it had at first.
class Gk_Plane3Snapper final : public KOVASnapperStack3D {
 public:
  /// The plane must outlive the snapper.
  explicit Gk_Plane3Snapper(Gk_Plane3 const* plane);

  bool snapPoint(KOVAPoint3D* point) override;

 private:
  Gk_Plane3 const* _plane;
};
