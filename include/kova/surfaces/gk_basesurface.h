#pragma once

#include "kova/base/KOVABox.h"
#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAHandle.h"
#include "kova/curves/snapping/KOVASnapper.h"
#include "kova/foundation/KOVABSplineNetDef3D.h"
#include "kova/surfaces/gk_approxinfo.h"
#include "kova/surfaces/gk_flat.h"
#include "kova/surfaces/gk_surfacepole.h"
#include "kova/surfaces/gk_surfacetype.h"

class Gk_BaseSurface3;
class Gk_SurfaceCallback3;

using Gk_BaseSurface3Handle = KOVAHandle<Gk_BaseSurface3>;  ///< A counted reference to a surface of any kind.

/// What every surface can do. Surfaces are made with `new` and kept in handles.
///
/// No const operation changes a surface, so any number of threads may evaluate and invert on one at once. Wherever a
/// frame or a record is asked for by pointer, null means that the caller wants none.
class Gk_BaseSurface3 : public KOVAReferenceCount {
 public:
  /// An equal surface that shares no geometry with this one. The default builds it from the definition that
  /// `traverse` shows, under the map and orientation of any wrappers on the way, and gives the empty handle for a
  /// blend or a surface without a definition.
  virtual Gk_BaseSurface3Handle clone() const;

  /// The kind of surface, as a `Gk_SurfaceType3::Code`.
  virtual int GetGkSurfaceType3() const = 0;
  /// Whether u, v and the normal are meant to form a right-handed system.
  virtual bool IsRightHandedUV() const { return true; }
  /// Whether the surface has what it needs to be asked.
  virtual bool isDefined() const { return true; }
  /// Whether the surface is given by a formula of its own kind, and not by a net or by other surfaces.
  virtual bool isAnalytic() const { return false; }

  /// The point at `uv`. A square `frame` receives it with the derivatives that it has room for. Where a first
  /// derivative counts as none, as at a pole, the surfaces that can have such points give the frame the limit of the
  /// normals met along the other parameter from inside the domain, or say that it has none (`Gk_Flat3::setPoleNormal`).
  virtual KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const = 0;
  /// The parameters of `point`, or of a foot of it when it lies off the surface. `frame` is filled there.
  virtual KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const = 0;
  /// Refines `start` to the parameters of a foot of `point`, by at most 50 Newton steps that are neither damped nor
  /// clamped. Where they do not converge, the answer is no farther from `point` than the start. `frame` is replaced
  /// by the frame of size 3 at the answer.
  virtual KOVAPoint2D invertNewton(KOVAPoint3D const& point, Gk_Flat3* frame, KOVAPoint2D start) const;

  /// One period of u, or the default interval where u is not periodic. A spun or swept surface answers the principal
  /// range of its curve, which an open spline has too.
  virtual Gk_Domain uPrincipalRange() const = 0;
  /// One period of v, or the default interval where v is not periodic.
  virtual Gk_Domain vPrincipalRange() const = 0;

  /// The surface over `span` as a B-spline net, or the empty net. The kinds that say so store a new description of
  /// the result in `record`.
  ///
  /// This form and `bspline(span)` each lead to the other by default. A surface class overrides one of them; one that
  /// does not is reported, and gives the empty net.
  virtual KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                                      Gk_SurfApproxInfoHandle* record) const;
  /// The whole surface as a net. Not implemented: reports a failed check and gives the empty net.
  virtual KOVABSplineNetDef3D bspline(Gk_ApproxInfo const* info, Gk_SurfApproxInfoHandle* record) const;
  /// The net over `span`, for a tolerance of 0.
  virtual KOVABSplineNetDef3D bspline(Gk_Span const& span) const;

  /// A box around the surface over `span`; a kind that computes none empties `box` and succeeds. The default reports
  /// that it is not implemented, empties `box` and fails.
  virtual KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const;

  /// Transforms the surface in place, for all who hold it or share its geometry.
  virtual void apply(KOVAMorph3D const& morph) = 0;
  /// Shows the surface's definition to `visitor`, if there is one.
  virtual void traverse(Gk_SurfaceCallback3* visitor) const = 0;

  /// A new snapper, or null. The caller gives it a controller, keeps the surface alive for it, and deletes it.
  virtual KOVASnapper3D* getSnapper() const = 0;
  /// Deforms the surface so that it passes through `point` at `uv`. Returns false where that cannot be done, which is
  /// the default.
  virtual bool snapToPoint(KOVAPoint3D const& point, KOVAPoint2D& uv);
  /// The degenerate edges; none by default.
  virtual KOVADynamicArray<Gk_SurfacePole> getPoles() const { return {}; }
  /// Writes the surface as labelled text; nothing by default.
  virtual void dump(KOVAStreamFormatter& out) const;

  /// The key under which the surface's wrapper is registered; by default the surface's address.
  virtual unsigned long GetPersistentIdentifier() const;
  /// The rectangle in which the surface is used; by default two default intervals.
  virtual Gk_Span GetSpan() const { return {}; }
  /// The rectangle that holds all faces on the surface; by default two default intervals.
  virtual Gk_Span getSpanForAllFaces() const { return {}; }

 protected:
  Gk_BaseSurface3() = default;
  /// A copy is a new surface, which nobody refers to yet.
  Gk_BaseSurface3(Gk_BaseSurface3 const&) = default;
  /// Assignment leaves the references alone.
  Gk_BaseSurface3& operator=(Gk_BaseSurface3 const&) = default;
};
