#pragma once

#include "kova/surfaces/gk_basesurface.h"

/// A B-spline surface as plain data: one net, as which it may be passed. Copies share the net's storage.
class Gk_BSSurface3Def {
 public:
  /// The empty net.
  Gk_BSSurface3Def() = default;
  /// Shares the storage of `net`.
  Gk_BSSurface3Def(KOVABSplineNetDef3D const& net) : _net(net) {}

  KOVABSplineNetDef3D const& net() const { return _net; }       ///< The net.
  operator KOVABSplineNetDef3D const&() const { return _net; }  ///< The net.

 protected:
  KOVABSplineNetDef3D _net;  ///< The net.
};

/// A B-spline surface, rational or not, whose u and v are the knot parameters of its net.
///
/// It shares the control points of the definition that it is made from, so `apply` and `snapToPoint` show there too.
/// It has no snapper. A surface of degree 0 either way makes a report and gives the origin, with a frame of zeros and
/// no normal; one whose net is not `isConsistent`, as the empty one, makes the same report in the inversions too.
class Gk_BSSurface3 final : public Gk_BaseSurface3, public Gk_BSSurface3Def {
 public:
  /// The surface of this definition, or of a net.
  explicit Gk_BSSurface3(Gk_BSSurface3Def const& definition) : Gk_BSSurface3Def(definition) {}

  Gk_BaseSurface3Handle clone() const override;
  int GetGkSurfaceType3() const override { return Gk_SurfaceType3::BSpline; }

  /// Folds a periodic parameter into its period, and continues the end spans in the other directions. A frame of size
  /// n receives the entries (k, l) with k + l < n.
  ///
  /// A first derivative counts as none along a recorded pole (within `FuzzKnot` of it) where the pole's line really
  /// collapses, its spread (the derivative times its step) within `FuzzPos` and within 1e-4 of the reach across it (the
  /// other derivative times the span at that end divided by the degree), and wherever it is no longer than the rounding
  /// of the points: 64·ε·(|P| + |P_other|·step_other)/step, in largest components, where a step is the mean span of the
  /// breaks divided by the degree. There the frame's normal is the limit of the normals met along the other parameter
  /// from inside the domain, and none where the domain lies on both sides and they are opposite, or where the patch is
  /// all but a curve and they are only the rounding of its points. A term of the normals' growth that the next ones
  /// outgrow within 1e-4 of the span inside is a trace of the tolerance, and the limit is that of the next.
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// Finds every point of the surface, within `FuzzPos`, unless the surface is all but a curve there. For a point off
  /// the surface the answer is the nearest point of the net's rectangle, within `FuzzPos` and rounding, found by a
  /// search that gives up no part of the rectangle before it is proved to hold nothing nearer. Its work is bounded:
  /// beyond the first foot, it looks at no more than 1,024 pieces of the rectangle and makes at most 64 descents. On
  /// a patch that is all but a curve, or whose points are all but equally far, that can end the search first: it then
  /// answers the nearest foot it has seen or that of the local search, Newton's iteration from the guess on the
  /// control net with descents of its own, whichever is nearer, so that a point of the surface still inverts to
  /// itself. The answer lies in the net's rectangle, and `frame` is replaced by the frame of size 3 there.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  /// Like `invertNewton`, but the start and every step are folded in periodic directions and clamped in the others.
  /// An answer on an open boundary need not be the nearest point of that boundary.
  KOVAPoint2D invertNewtonBounded(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D const& start) const;
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  using Gk_BaseSurface3::bspline;
  /// A sharing copy of the whole net, whatever is asked for. Writes a record.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// The box of all control points, whatever `span` is.
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  void apply(KOVAMorph3D const& morph) override { _net.Transform(morph, false); }
  void traverse(Gk_SurfaceCallback3* visitor) const override;
  KOVASnapper3D* getSnapper() const override { return nullptr; }
  /// Moves the control points as little as it takes for the surface to pass through `point` at `uv`, and keeps their
  /// weights. Returns true.
  bool snapToPoint(KOVAPoint3D const& point, KOVAPoint2D const& uv);
  /// The same; `uv` is not changed.
  bool snapToPoint(KOVAPoint3D const& point, KOVAPoint2D& uv) override;
  /// The collapsed edges of the net, in the order u start, u end, v start, v end.
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override;
  /// Writes the net.
  void dump(KOVAStreamFormatter& out) const override { _net.dump(out); }
};

using Gk_BSSurface3Handle = KOVAHandle<Gk_BSSurface3>;  ///< A counted reference to a B-spline surface.
