#pragma once

#include <array>

#include "kova/curves/KOVACurve.h"
#include "kova/surfaces/gk_surface.h"

/// The convexity of a blend. The library stores the code and never reads it.
enum class KOVAConstRadiusRBBlendType {
  Convex = 0,   ///< The blend rounds an outer edge.
  Concave = 1,  ///< The blend fills an inner edge.
  Unknown = 2,  ///< Nobody has said.
};

/// The surface that a ball traces as it rolls along two supports, as plain data. Copies share supports and spine.
class KOVAConstRadiusRBBlendDef {
 public:
  /// No supports, no spine, radii 0, convexity unknown.
  KOVAConstRadiusRBBlendDef() = default;
  /// `radii` holds two values, one for each support.
  KOVAConstRadiusRBBlendDef(Gk_Surface3Handle const& first, Gk_Surface3Handle const& second,
                            KOVACurve3DHandle const& spine, double const* radii, KOVAConstRadiusRBBlendType convexity)
      : _first(first), _second(second), _spine(spine), _radii{radii[0], radii[1]}, _convexity(convexity) {}
  KOVAConstRadiusRBBlendDef(KOVAConstRadiusRBBlendDef const&) = default;             ///< Shares supports and spine.
  KOVAConstRadiusRBBlendDef& operator=(KOVAConstRadiusRBBlendDef const&) = default;  ///< Shares supports and spine.
  virtual ~KOVAConstRadiusRBBlendDef() = default;

  Gk_Surface3Handle const& FirstSupportSurface() const { return _first; }    ///< One surface that the ball touches.
  Gk_Surface3Handle const& SecondSupportSurface() const { return _second; }  ///< The other one.
  KOVACurve3DHandle const& GetSpineCurve() const { return _spine; }          ///< The curve along which it rolls.
  KOVAConstRadiusRBBlendType GetType() const { return _convexity; }          ///< The convexity.
  /// Writes the two radii.
  void GetRadii(double* radii) const;

  /// Does nothing: supports and spine are shared objects, which their owners transform.
  void Apply(KOVAMorph3D const&) {}
  /// Writes nothing.
  void Dump(KOVAStreamFormatter&) const {}
  /// Computes no box: leaves the given one alone and succeeds.
  virtual KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const;

 private:
  Gk_Surface3Handle _first;
  Gk_Surface3Handle _second;
  KOVACurve3DHandle _spine;
  std::array<double, 2> _radii{};
  KOVAConstRadiusRBBlendType _convexity = KOVAConstRadiusRBBlendType::Unknown;
};

/// A constant-radius rolling-ball blend as a surface. It only carries its definition to the exporter: evaluation,
/// inversion, conversion and transformation are not implemented, give empty answers and leave frames alone.
class KOVAConstRadiusRBBlend final : public Gk_BaseSurface3, public KOVAConstRadiusRBBlendDef {
 public:
  /// A blend is built from the same values as its definition.
  using KOVAConstRadiusRBBlendDef::KOVAConstRadiusRBBlendDef;

  /// A new blend of the same supports and spine, which belongs to the caller.
  KOVAConstRadiusRBBlend* Copy() const { return new KOVAConstRadiusRBBlend(*this); }
  /// The same in a handle. Nothing that a blend does can change what it shares.
  Gk_BaseSurface3Handle clone() const override { return Copy(); }
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::Blend; }

  KOVAPoint3D eval(KOVAPoint2D const&, Gk_Flat3*) const override { return {}; }
  KOVAPoint2D invert(KOVAPoint3D const&, Gk_Flat3*) const override { return {}; }
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {}; }

  using Gk_BaseSurface3::bspline;
  KOVABSplineNetDef3D bspline(Gk_Span const&, Gk_ApproxInfo const*, Gk_SurfApproxInfoHandle*) const override {
    return {};
  }
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  /// A snapper that snaps nothing.
  KOVASnapper3D* getSnapper() const override { return new KOVASnapper3D(); }
};

using KOVAConstRadiusRBBlendHandle = KOVAHandle<KOVAConstRadiusRBBlend>;  ///< A counted reference to a blend.
