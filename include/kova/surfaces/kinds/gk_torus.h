#pragma once

#include "kova/curves/KOVAEllipse.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/surfaces/gk_basesurface.h"

/// A torus over a circular or elliptic spine, as plain data.
///
/// With the spine E, its centre O, major radius R and unit normal N, and the minor radius r, the surface is
///
///     P(u, v) = E(u) + cos v·(r / R)·(E(u) − O) + sin v·r·N.
///
/// So u runs along the spine and v round the tube, from the outer rim towards +N.
class Gk_Torus3Def {
 public:
  /// Whether the tube crosses the axis, and which part of it is meant then. The points are the same for both parts.
  enum Kind : int {
    Ring = 0,   ///< The minor radius does not exceed the major one; there are no poles.
    Lemon = 1,  ///< It does, and the part inside the two poles is meant.
    Apple = 2,  ///< It does, and the part outside them is meant.
  };

  /// A zero spine and a minor radius of 0.
  Gk_Torus3Def() = default;
  /// The torus about `axis` whose spine starts at `center` + `majorAxis`. It is a ring unless the minor radius exceeds
  /// the major one by more than `FuzzReal`; then `isApple` chooses the kind.
  Gk_Torus3Def(KOVAPoint3D const& center, KOVAPoint3D const& axis, KOVAPoint3D const& majorAxis, double minorRadius,
               bool isApple);
  /// The torus over `spine`. It is a ring unless the minor radius exceeds the major one at all; then `isApple` chooses
  /// the kind.
  Gk_Torus3Def(KOVAEllipseDef3D const& spine, double minorRadius, bool isApple);
  Gk_Torus3Def(Gk_Torus3Def const&) = default;             ///< Copies the kind too.
  Gk_Torus3Def& operator=(Gk_Torus3Def const&) = default;  ///< Copies the kind too.
  virtual ~Gk_Torus3Def() = default;

  KOVAEllipseDef3D const& base() const { return _spine; }  ///< The spine.
  double minorRadius() const { return _minorRadius; }      ///< The radius of the tube.
  Kind type() const { return _kind; }                      ///< The kind, as the constructor decided it.

  /// Transforms the torus. Every point keeps its parameters, except that a mirror turns v into −v.
  void apply(KOVAMorph3D const& morph);
  /// Writes the spine and the minor radius.
  virtual void dump(KOVAStreamFormatter& out) const;

 private:
  KOVAEllipseDef3D _spine;
  double _minorRadius = 0;
  Kind _kind = Kind::Ring;
};

/// Writes the definition as its `dump` does.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Torus3Def const& torus);

/// A torus as a surface. Its `dump` writes nothing.
class Gk_Torus3 final : public Gk_BaseSurface3, public Gk_Torus3Def {
 public:
  /// The torus of this definition.
  explicit Gk_Torus3(Gk_Torus3Def const& definition) : Gk_Torus3Def(definition) {}
  /// The torus over `spine`, which may be a `KOVAEllipse3D`; `isApple` is as for the definition.
  Gk_Torus3(KOVAEllipseDef3D const& spine, double minorRadius, bool isApple)
      : Gk_Torus3Def(spine, minorRadius, isApple) {}

  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Torus; }
  bool isAnalytic() const override { return true; }

  /// Writes every entry of a frame. Where the tube meets the axis, u has no derivative: one no longer than the
  /// rounding, 64·ε·(|P| + |Pv|·2π)/2π in largest components, counts as none. Where the tube only touches the axis
  /// the normals on both sides of that circle agree, and the frame has their limit; where it crosses, they are
  /// opposite, and it has none.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// In closed form, refined when the spine is no circle. The angles are not folded into the principal ranges.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return {0, KOVA2PI}; }
  Gk_Domain vPrincipalRange() const override { return {0, KOVA2PI}; }

  using Gk_BaseSurface3::bspline;
  /// The exact rational net over `span`; empty for a span without area. Both its parameters are those of
  /// `Gk_NurbsConic`'s quarter arcs. No record is written.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_Torus3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  /// A new `Gk_Torus3Snapper`, which the caller owns.
  KOVASnapper3D* getSnapper() const override;
  /// None for a ring; otherwise the two points where the tube meets the axis, first the one on the side of +N.
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override;
  using Gk_BaseSurface3::dump;
};

using Gk_Torus3Handle = KOVAHandle<Gk_Torus3>;  ///< A counted reference to a torus.

/// Snaps as the snapper of a torus's spine does (to the centre, the axis and the spine itself), and any other point
/// to its foot on the torus.
class Gk_Torus3Snapper final : public KOVASnapperStack3D {
 public:
  /// The torus must outlive the snapper.
  explicit Gk_Torus3Snapper(Gk_Torus3 const* torus);

  bool snapPoint(KOVAPoint3D* point) override;

 private:
  Gk_Torus3 const* _torus;
  KOVAEllipse3D _spine;
};
