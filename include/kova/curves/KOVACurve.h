#pragma once

#include "kova/curves/KOVABaseCurve.h"

class KOVACurve2D;
class KOVACurve3D;

namespace kova {
template <class Wrapper>
class Registry;
}  // namespace kova

using KOVACurve2DHandle = KOVAHandle<KOVACurve2D>;  ///< A reference to an interned 2D curve.
using KOVACurve3DHandle = KOVAHandle<KOVACurve3D>;  ///< A reference to an interned 3D curve.

/// An interned 3D curve: a base curve under a linear change of parameter, to be found again by its identifier.
///
/// The map takes the wrapper's parameter to the base's: the point at t is the base's point at `getMap()`(t). Every
/// operation works in the wrapper's parameter, except `getDomain`.
///
/// A base curve has at most one registered wrapper, from `Create` until that wrapper is destroyed. The registry takes
/// no lock: `Create`, `Copy`, `Get` and the destruction of wrappers must not run on two threads at once.
class KOVACurve3D : public KOVABaseCurve3D {
 public:
  /// The registered wrapper of `base`, to be put into a handle; null for an empty handle. If there is none yet, it is
  /// made with `map`, or for a null map with the base's `GetParamMap()`. If there is one, `map` is ignored.
  static KOVACurve3D* Create(KOVABaseCurve3DHandle const& base, Gk_LinMap const* map);
  /// The wrapper registered under the identifier `id`, or null.
  static KOVACurve3D* Get(unsigned long id);

  /// A wrapper that is not registered. With an empty `base` it answers only `isDefined`, `apply`, `traverse` and
  /// `GetPersistentIdentifier`.
  KOVACurve3D(KOVABaseCurve3DHandle const& base, Gk_LinMap const& map) : _base(base), _map(map) {}
  /// Another wrapper of the same base curve, not registered.
  KOVACurve3D(KOVACurve3D const&) = default;
  KOVACurve3D& operator=(KOVACurve3D const&) = delete;
  ~KOVACurve3D() override;

  KOVABaseCurve3DHandle const& getBase() const { return _base; }  ///< The wrapped curve.
  Gk_LinMap const& getMap() const { return _map; }                ///< From the wrapper's parameter to the base's.
  bool isNegate() const { return _map.isReversed(); }             ///< Whether the wrapper runs against its base.

  /// Reverses the direction: the point at t becomes the former point at −t.
  void negate();
  /// A registered wrapper with this map, of a clone of the base.
  KOVACurve3DHandle Copy() const;
  /// The B-spline over `domain` that this wrapper would give after `negate()`.
  KOVABSplineDef3D GetReversedBspline(Gk_Domain const& domain, double tolerance) const;

  bool isDefined() const override;
  /// A wrapper with this map, of a clone of the base. It is not registered.
  KOVABaseCurve3DHandle clone() const override;
  int GetKOVACurveType() const override;
  /// The scale of the wrapper's own map.
  bool GetParamScale(double& scale) const override;
  /// The shift of the wrapper's own map.
  bool GetParamShift(double& shift) const override;
  Point eval(double t, Derivatives* derivatives) const override;
  /// The base's answer in the wrapper's parameter; where the map takes it past the largest double, the largest double
  /// with its sign. Where that parameter lies outside the principal range and its point lies farther than the base's
  /// answer, as next to a zero of the weight of a continuation, the nearer of it and the ends of the range.
  /// `derivatives` are those of the parameter returned.
  double invert(Point const& point, Derivatives* derivatives) const override;
  double invertNewton(Point const& point, Derivatives* derivatives, double start) const override;
  bool snapToPoint(Point const& point, double t) override;
  double length(Gk_Domain const& domain) const override;
  Gk_Domain principalRange() const override;
  /// Transforms the base, for all its holders. The new point at t is the image of the old one: where the morph
  /// stretches the base's parameter, as it does a line's, the map follows.
  void apply(KOVAMorph3D const& morph) override;
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox3D& box) const override;
  using KOVABaseCurve3D::bspline;
  KOVABSplineDef3D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  KOVABSplineDef3D bspline(double tolerance, double* error) const override;
  /// The base's domain, in the base's parameter.
  Gk_Domain getDomain() const override;
  /// Composes the map into the visitor's, then lets the base show its definition.
  void traverse(KOVACurveCallback3D* callback) const override;
  KOVASnapperOf<3>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;
  /// The identifier of the base; 0 without one.
  unsigned long GetPersistentIdentifier() const override;

 private:
  /// The wrapper's parameter of the base's `onBase`, with the base's record there, unless null, made the wrapper's.
  double fromBase(double onBase, Derivatives* derivatives) const;

  static kova::Registry<KOVACurve3D> _mapIdToCurve;

  KOVABaseCurve3DHandle _base;
  Gk_LinMap _map;
};

/// An interned 2D curve: like `KOVACurve3D`, with a registry of its own, but with the map read the other way.
///
/// The map takes the base's parameter to the wrapper's: the point at `getMap()`(t) is the base's point at t.
class KOVACurve2D : public KOVABaseCurve2D {
 public:
  /// The registered wrapper of `base`, to be put into a handle; null for an empty handle. If there is none yet, it is
  /// made with `map`. If there is one, `map` is ignored.
  static KOVACurve2D* Create(KOVABaseCurve2DHandle const& base, Gk_LinMap map);
  /// The wrapper registered under the identifier `id`, or null.
  static KOVACurve2D* Get(unsigned long id);

  /// A wrapper that is not registered. With an empty `base` it answers only `isDefined`, `apply`, `traverse` and
  /// `GetPersistentIdentifier`.
  KOVACurve2D(KOVABaseCurve2DHandle const& base, Gk_LinMap const& map) : _base(base), _map(map) {}
  /// Another wrapper of the same base curve, not registered.
  KOVACurve2D(KOVACurve2D const&) = default;
  KOVACurve2D& operator=(KOVACurve2D const&) = delete;
  ~KOVACurve2D() override;

  KOVABaseCurve2DHandle const& getBase() const { return _base; }  ///< The wrapped curve.
  Gk_LinMap const& getMap() const { return _map; }                ///< From the base's parameter to the wrapper's.
  bool isNegate() const { return _map.isReversed(); }             ///< Whether the wrapper runs against its base.

  /// Reverses the direction: the point at t becomes the former point at −t.
  void negate();
  /// A registered wrapper with this map, of a clone of the base.
  KOVACurve2DHandle Copy() const;

  bool isDefined() const override;
  /// A wrapper with this map, of a clone of the base. It is not registered.
  KOVABaseCurve2DHandle clone() const override;
  Point eval(double t, Derivatives* derivatives) const override;
  /// The base's answer in the wrapper's parameter; where the map takes it past the largest double, the largest double
  /// with its sign. Where that parameter lies outside the principal range and its point lies farther than the base's
  /// answer, as next to a zero of the weight of a continuation, the nearer of it and the ends of the range.
  /// `derivatives` are those of the parameter returned.
  double invert(Point const& point, Derivatives* derivatives) const override;
  double invertNewton(Point const& point, Derivatives* derivatives, double start) const override;
  bool snapToPoint(Point const& point, double t) override;
  double length(Gk_Domain const& domain) const override;
  Gk_Domain principalRange() const override;
  /// Transforms the base, for all its holders.
  void apply(KOVAMorph2D const& morph) override;
  KOVIResult GetBoundingBox(Gk_Domain const& domain, KOVABox2D& box) const override;
  using KOVABaseCurve2D::bspline;
  KOVABSplineDef2D bspline(Gk_Domain const& domain, double tolerance, double* error) const override;
  /// The base's domain, in the base's parameter.
  Gk_Domain getDomain() const override;
  /// Composes the map into the visitor's, then lets the base show its definition.
  void traverse(KOVACurveCallback2D* callback) const override;
  KOVASnapperOf<2>* getSnapper() const override;
  void dump(KOVAStreamFormatter& out) const override;
  /// The identifier of the base; 0 without one.
  unsigned long GetPersistentIdentifier() const override;

 private:
  /// The wrapper's parameter of the base's `onBase`, with the base's record there, unless null, made the wrapper's.
  double fromBase(double onBase, Derivatives* derivatives) const;

  static kova::Registry<KOVACurve2D> _mapIdToPCurve;

  KOVABaseCurve2DHandle _base;
  Gk_LinMap _map;
};
