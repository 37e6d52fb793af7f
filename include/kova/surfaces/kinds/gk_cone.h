#pragma once

#include "kova/curves/KOVAEllipse.h"
#include "kova/surfaces/gk_basesurface.h"

/// A cone or a cylinder over an ellipse, as plain data.
///
/// With the base ellipse E, its centre O, major radius R and unit normal N, the surface is
///
///     P(u, v) = O + (1 + u·scale·sine / R)·(E(v) − O) − u·scale·cosine·N.
///
/// So u runs along the rulings, away from the apex, which lies on the side of +N, and v is the angle on the base. The
/// caller keeps the cosine and the sine of the half angle from being negative, and R from being 0.
class Gk_Cone3Def {
 public:
  /// A zero ellipse, cosine and sine 0, scale 1. Unlike its copies, it does not count as a cylinder.
  Gk_Cone3Def() = default;
  /// It counts as a cylinder when `isCylinder` says so, or when `sine` is 0 within `FuzzReal`.
  Gk_Cone3Def(KOVAEllipseDef3D const& base, double cosine, double sine, double scale, bool isCylinder);
  /// A copy counts as a cylinder when the original does, or when the sine is 0 within `FuzzReal`.
  Gk_Cone3Def(Gk_Cone3Def const& other);
  /// Takes all five values as they are.
  Gk_Cone3Def& operator=(Gk_Cone3Def const&) = default;
  ~Gk_Cone3Def() = default;

  KOVAEllipseDef3D const& base() const { return _base; }  ///< The section at u = 0.
  double cosine() const { return _cosine; }               ///< The cosine of the half angle.
  double sine() const { return _sine; }                   ///< The sine of the half angle.
  double scale() const { return _scale; }                 ///< The length of a circular cone's ruling per unit of u.
  /// Whether it counts as a cylinder. This decides the type code and the poles, never the points.
  bool isCylinder() const { return _isCylinder; }
  /// The point where the rulings meet. Asking a cylinder is reported.
  KOVAPoint3D getApex() const;

  /// Transforms the cone. Every point keeps its parameters, except that a mirror turns v into −v.
  void apply(KOVAMorph3D const& morph);
  /// Writes the base, the cosine and the sine.
  void dump(KOVAStreamFormatter& out) const;

 private:
  KOVAEllipseDef3D _base;
  double _cosine = 0;
  double _sine = 0;
  double _scale = 1;
  bool _isCylinder = false;
};

/// Writes the definition as its `dump` does.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Cone3Def const& cone);

/// A cone or a cylinder as a surface. It has no snapper, and its `dump` writes nothing.
class Gk_Cone3 final : public Gk_BaseSurface3, public Gk_Cone3Def {
 public:
  /// The cone of this definition.
  explicit Gk_Cone3(Gk_Cone3Def const& definition) : Gk_Cone3Def(definition) {}
  /// The cone of the definition that these values make.
  Gk_Cone3(KOVAEllipseDef3D const& base, double cosine, double sine, double scale, bool isCylinder)
      : Gk_Cone3Def(base, cosine, sine, scale, isCylinder) {}

  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override;
  bool isAnalytic() const override { return true; }

  /// Writes every entry of a frame. A negative sine or cosine is reported, and used all the same. At the apex v has no
  /// derivative (one no longer than 64·ε·(|P| + |Pu|·distance of the apex in u)/2π, in largest components, counts as
  /// none); the rulings go on through it, so the normals on its two sides are opposite and it has none, unless a
  /// bounded surface keeps one side.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// A circular cone is inverted in closed form: onto the nappe that holds its base and, unless that finds the point,
  /// onto the other one as well, the nearer foot winning. An elliptic one ends with `invertNewton`.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override { return {}; }
  Gk_Domain vPrincipalRange() const override { return {0, KOVA2PI}; }

  using Gk_BaseSurface3::bspline;
  /// The exact rational net over `span`; empty for a span without area. It keeps u, while its v is the parameter of
  /// `Gk_NurbsConic`'s quarter arcs: the record tells the rectangle that the net has.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// Computes no box: empties `box` and succeeds.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { Gk_Cone3Def::apply(morph); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  KOVASnapper3D* getSnapper() const override { return nullptr; }
  /// The apex of a cone; none for a cylinder.
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override;
  using Gk_BaseSurface3::dump;
};

using Gk_Cone3Handle = KOVAHandle<Gk_Cone3>;  ///< A counted reference to a cone or a cylinder.
