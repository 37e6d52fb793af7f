#pragma once

#include "kova/surfaces/gk_basesurface.h"

class Gk_Surface3;

namespace kova {
template <class Wrapper>
class Registry;
}  // namespace kova

using Gk_Surface3Handle = KOVAHandle<Gk_Surface3>;  ///< A counted reference to a surface wrapper.

/// A surface with an orientation and with parameters of its own: the form in which surfaces are held and exported.
///
/// The wrapper's straight or cross map takes the parameters of the wrapped surface to the wrapper's, and every
/// operation speaks in the latter unless it says otherwise. Map and orientation never change.
///
/// Wrappers are interned: each surface has at most one registered wrapper, which `Get` finds by the surface's
/// identifier for as long as a handle holds it. The registry takes no lock, so only one thread at a time may create,
/// look up or destroy wrappers.
class Gk_Surface3 final : public Gk_BaseSurface3 {
 public:
  /// The wrapper that is registered for `surface`, whatever its orientation and map; else a new, registered one with
  /// those given. The caller puts it into a handle. Null for the empty handle.
  static Gk_Surface3* Create(Gk_BaseSurface3Handle const& surface, bool forward, Gk_BiLinMap const& map);
  /// The wrapper that is registered under `identifier`, or null.
  static Gk_Surface3* Get(unsigned long identifier);

  Gk_Surface3(Gk_Surface3 const&) = delete;
  Gk_Surface3& operator=(Gk_Surface3 const&) = delete;
  ~Gk_Surface3() override;

  /// The wrapped surface.
  Gk_BaseSurface3Handle const& surface() const { return _surface; }
  /// The map from the parameters of the wrapped surface to the wrapper's.
  Gk_BiLinMap const& map() const { return _map; }
  /// Whether the normal is the direction of Pu × Pv in the wrapper's parameters, and not the opposite one.
  bool isForward() const { return _isForward; }
  /// Whether the map is anything but exactly the identity.
  bool isMapped() const { return _isMapped; }
  /// Turns a frame of the wrapped surface into the wrapper's frame of the same point.
  void express(Gk_Flat3& frame) const;

  /// A registered wrapper, with this orientation and map, of a clone of the wrapped surface; the empty handle when
  /// that cannot be cloned.
  Gk_Surface3Handle Copy() const;
  /// The same as `Copy`, but not registered.
  Gk_BaseSurface3Handle clone() const override;

  int GetGkSurfaceType3() const override { return _surface->GetGkSurfaceType3(); }
  bool isAnalytic() const override { return _surface->isAnalytic(); }

  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override;
  /// The inner surface's answer under the map; where the map takes it past the largest double, the largest double
  /// with its sign. Where the map rounds the answer, so that no place of the wrapper stands for it exactly, the place
  /// that stands for it most nearly; and where that one's point lies farther from `point` than the inner answer's,
  /// whichever of it and the places next to it has the nearest point. `frame` is that of the parameters returned.
  KOVAPoint2D invert(KOVAPoint3D const& point, Gk_Flat3* frame) const override;
  Gk_Domain uPrincipalRange() const override;
  Gk_Domain vPrincipalRange() const override;

  using Gk_BaseSurface3::bspline;
  /// The net of the wrapped surface, and its record, under the map. The orientation does not enter.
  KOVABSplineNetDef3D bspline(Gk_Span const& span, Gk_ApproxInfo const* info,
                              Gk_SurfApproxInfoHandle* record) const override;
  /// The whole net of the wrapped surface under the map; its record is passed on as it is.
  KOVABSplineNetDef3D bspline(Gk_ApproxInfo const* info, Gk_SurfApproxInfoHandle* record) const override;
  KOVIResult GetBoundingBox(Gk_Span const& span, KOVABox3D& box) const override;

  /// Transforms the wrapped surface, for all its holders.
  void apply(KOVAMorph3D const& morph) override { _surface->apply(morph); }
  /// Adds the map and the orientation to the visitor's, then lets it visit the wrapped surface.
  void traverse(Gk_SurfaceCallback3* visitor) const override;

  KOVASnapper3D* getSnapper() const override { return _surface->getSnapper(); }
  /// Asks the wrapped surface, and never changes `uv`.
  bool snapToPoint(KOVAPoint3D const& point, KOVAPoint2D& uv) override;
  KOVADynamicArray<Gk_SurfacePole> getPoles() const override;
  /// Writes the orientation and the wrapped surface. Maps cannot be written, which is reported.
  void dump(KOVAStreamFormatter& out) const override;

  /// The identifier of the wrapped surface.
  unsigned long GetPersistentIdentifier() const override { return _surface->GetPersistentIdentifier(); }
  /// The answer of the wrapped surface, in that surface's parameters.
  Gk_Span GetSpan() const override { return _surface->GetSpan(); }
  /// The answer of the wrapped surface, in that surface's parameters.
  Gk_Span getSpanForAllFaces() const override { return _surface->getSpanForAllFaces(); }

 private:
  friend class kova::Registry<Gk_Surface3>;

  Gk_Surface3(Gk_BaseSurface3Handle const& surface, bool forward, Gk_BiLinMap const& map);

  static kova::Registry<Gk_Surface3> _mapIdToSurface;

  Gk_BaseSurface3Handle _surface;
  Gk_BiLinMap _map;
  bool _isForward;
  bool _isMapped;
};
