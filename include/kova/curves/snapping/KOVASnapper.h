#pragma once

#include <memory>
#include <vector>

#include "kova/base/KOVAPoint.h"

/// The policy of snapping: how close a computed point or direction must be to an exact one to be replaced by it.
/// A derived controller changes the policy by overriding the three queries. Snappers never own their controller.
template <int Dim>
class KOVASnapControllerOf {
 public:
  using Point = KOVAPointOf<Dim>;  ///< What is snapped.

  virtual ~KOVASnapControllerOf() = default;

  /// The tolerance of a unit vector's coordinates: `FuzzReal` in 3D, `FuzzSnap` in 2D.
  virtual double getVecTol() const;
  /// The tolerance of a position's coordinates: `FuzzSnap`.
  virtual double getPosTol() const;
  /// Whether a vector that is nearly perpendicular to the target is made exactly so: true.
  virtual bool isOrthoSnap() const;

  /// Replaces `point` by `target`, and returns true, when each coordinate is within the position tolerance.
  bool snapPos(Point const& target, Point* point) const;

  /// Snaps `vector` to the unit vector `target`, and returns whether it did.
  ///
  /// When each coordinate is within the vector tolerance of the target's or of its opposite, it becomes that value;
  /// the signs are chosen one by one. Otherwise, with orthogonal snapping, a component along `target` that is below
  /// the tolerance is taken away, and the rest is not normalised again.
  bool snapUnitVec(Point const& target, Point* vector) const;
};

/// Replaces computed points and unit vectors by the exact ones that they are close to. This base snaps nothing.
template <int Dim>
class KOVASnapperOf {
 public:
  using Point = KOVAPointOf<Dim>;                ///< What is snapped.
  using Controller = KOVASnapControllerOf<Dim>;  ///< The policy that it follows.

  virtual ~KOVASnapperOf() = default;

  /// The controller; null until one is set.
  virtual Controller* getCntl() const { return _controller; }
  /// Sets the controller, which stays the caller's and must live as long as the snapper is used.
  virtual void setCntl(Controller* controller) { _controller = controller; }
  /// The controller, or the default policy while there is none.
  Controller const& policy() const;

  /// Replaces a position by an exact one nearby. Returns false, and changes nothing, when there is none.
  virtual bool snapPoint(Point* /*point*/) { return false; }
  /// Replaces a unit vector by an exact one nearby. Returns false, and changes nothing, when there is none.
  virtual bool snapUnitVector(Point* /*vector*/) { return false; }

 private:
  Controller* _controller = nullptr;
};

/// Several snappers that act as one. The stack owns its entries and skips null ones.
///
/// Every entry is asked, and sees what those before it left. A 3D stack starts at the top, with the entry pushed
/// last; a 2D stack starts at the bottom.
template <int Dim>
class KOVASnapperStackOf : public KOVASnapperOf<Dim> {
 public:
  /// The empty stack.
  KOVASnapperStackOf() = default;
  KOVASnapperStackOf(KOVASnapperStackOf const&) = delete;
  KOVASnapperStackOf& operator=(KOVASnapperStackOf const&) = delete;
  /// Deletes the entries, in the order in which they are asked.
  ~KOVASnapperStackOf() override;

  /// Puts `snapper`, which was made with `new`, on top and takes it over. It keeps the controller that it has.
  void push(KOVASnapperOf<Dim>* snapper);
  /// Takes the top entry off without deleting it, and hands it back to the caller; null for an empty stack.
  KOVASnapperOf<Dim>* pop();

  /// Sets the controller of the stack and of the entries that it holds now.
  void setCntl(KOVASnapControllerOf<Dim>* controller) override;
  bool snapPoint(KOVAPointOf<Dim>* point) override;
  bool snapUnitVector(KOVAPointOf<Dim>* vector) override;

 private:
  std::vector<std::unique_ptr<KOVASnapperOf<Dim>>> _entries;
};

/// Snaps unit vectors to one direction.
template <int Dim>
class KOVAUnitVectorSnapperOf : public KOVASnapperOf<Dim> {
 public:
  /// Snaps to `direction`, which the caller has normalised.
  explicit KOVAUnitVectorSnapperOf(KOVAPointOf<Dim> const& direction) : _direction(direction) {}

  bool snapUnitVector(KOVAPointOf<Dim>* vector) override { return this->policy().snapUnitVec(_direction, vector); }

 private:
  KOVAPointOf<Dim> _direction;
};

using KOVASnapController2D = KOVASnapControllerOf<2>;        ///< The policy of snapping in the plane.
using KOVASnapController3D = KOVASnapControllerOf<3>;        ///< The policy of snapping in space.
using KOVASnapper2D = KOVASnapperOf<2>;                      ///< A snapper of the plane.
using KOVASnapper3D = KOVASnapperOf<3>;                      ///< A snapper of space.
using KOVASnapperStack2D = KOVASnapperStackOf<2>;            ///< Snappers of the plane, asked from the bottom.
using KOVASnapperStack3D = KOVASnapperStackOf<3>;            ///< Snappers of space, asked from the top.
using KOVAUnitVectorSnapper2D = KOVAUnitVectorSnapperOf<2>;  ///< Snaps to a direction of the plane.
using KOVAUnitVectorSnapper3D = KOVAUnitVectorSnapperOf<3>;  ///< Snaps to a direction of space.

/// Snaps points to one position.
class KOVAPointSnapper3D : public KOVASnapper3D {
 public:
  /// Snaps to `target`.
  explicit KOVAPointSnapper3D(KOVAPoint3D const& target) : _target(target) {}

  bool snapPoint(KOVAPoint3D* point) override { return policy().snapPos(_target, point); }

 private:
  KOVAPoint3D _target;
};

/// Tells whether two unit vectors are nearly perpendicular, and makes them exactly so. It needs no controller.
class KOVAUnitVectorOrthogonalSnapper3D {
 public:
  /// Measures the dot product of `a` and `b`.
  KOVAUnitVectorOrthogonalSnapper3D(KOVAPoint3D const& a, KOVAPoint3D const& b, double tolerance);

  /// Whether the size of the dot product is below the tolerance.
  bool isSnapped() const { return _isSnapped; }
  /// Takes the measured multiple of `target` away from `vector`, whatever `isSnapped()` says.
  void apply(KOVAPoint3D const& target, KOVAPoint3D* vector) const { *vector -= _dotProduct * target; }

 private:
  double _dotProduct;
  bool _isSnapped;
};
