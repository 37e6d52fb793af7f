#pragma once

#include <optional>
#include <vector>

#include "kova/base/KOVAPoint.h"
#include "kova/exchange/KOVAIdentifier.h"

/// One sample of an intersection curve: a position and, where they are known, the parameter and the tangent there.
class KOVAIntersectionCurvePoint {
 public:
  /// The origin, without a parameter and a tangent.
  KOVAIntersectionCurvePoint() = default;
  /// Copies `position`, and what `param` and `tangent` point to; each may be null.
  KOVAIntersectionCurvePoint(KOVAPoint3D const& position, double const* param, KOVAVector const* tangent);

  KOVAPoint3D const& GetPosition() const { return _position; }  ///< The position.
  /// The curve's parameter, or null. The pointer lasts as long as the sample.
  double const* GetParam() const { return _param ? &*_param : nullptr; }
  /// The curve's tangent, or null. The pointer lasts as long as the sample.
  KOVAVector const* GetTangent() const { return _tangent ? &*_tangent : nullptr; }

 private:
  KOVAPoint3D _position;
  std::optional<double> _param;
  std::optional<KOVAVector> _tangent;
};

/// One end of an intersection curve: a character that tells its kind, and perhaps a point.
/// Other characters than the three named here are stored and mean nothing to the library.
class KOVAIntersectionCurveLimit {
 public:
  static constexpr char Plain = 'L';       ///< An end of which nothing more is said.
  static constexpr char Closed = 'H';      ///< A curve with two such ends is closed.
  static constexpr char Terminator = 'T';  ///< An end whose point is exported as one more sample.

  /// A plain end without a point.
  KOVAIntersectionCurveLimit() = default;
  /// An end of this `type` with a copy of `point`, which may be null. The second argument is not read.
  KOVAIntersectionCurveLimit(char type, KOVAIntersectionCurvePoint const& /*reference*/,
                             KOVAIntersectionCurvePoint const* point);

  char GetType() const { return _type; }     ///< The kind of the end.
  void SetType(char type) { _type = type; }  ///< Changes the kind of the end.

  /// The point, or null. The pointer lasts until the limit is assigned to or destroyed.
  KOVAIntersectionCurvePoint const* GetPoint() const { return _point ? &*_point : nullptr; }
  /// Takes a copy of `point`. Null changes nothing: the limit keeps the point that it has.
  void SetPoint(KOVAIntersectionCurvePoint const* point);

 private:
  char _type = Plain;
  std::optional<KOVAIntersectionCurvePoint> _point;
};

/// Describes the curve in which two surfaces meet, by samples and its two ends. The library does not compute it.
/// A plain value: copies share nothing.
class KOVAIntersectionCurveDef3D {
 public:
  /// Appends a sample; samples stand in the order of the curve.
  void AddPoint(KOVAIntersectionCurvePoint const& point) { _points.push_back(point); }
  /// The number of samples.
  int GetNumPoints() const { return static_cast<int>(_points.size()); }
  /// A copy of sample `i`, which the caller keeps below `GetNumPoints()`.
  KOVAIntersectionCurvePoint GetPointAt(int i) const { return _points[i]; }

  void SetStartLimit(KOVAIntersectionCurveLimit const& limit) { _start = limit; }  ///< Replaces the start.
  void SetEndLimit(KOVAIntersectionCurveLimit const& limit) { _end = limit; }      ///< Replaces the end.
  KOVAIntersectionCurveLimit const& GetStartLimit() const { return _start; }       ///< The start.
  KOVAIntersectionCurveLimit const& GetEndLimit() const { return _end; }           ///< The end.

  void SetLeftSurface(KOVAIdentifier const& surface) { _leftSurface = surface; }    ///< Names the first surface.
  void SetRightSurface(KOVAIdentifier const& surface) { _rightSurface = surface; }  ///< Names the second surface.
  void GetLeftSurface(KOVAIdentifier& surface) const { surface = _leftSurface; }    ///< Writes the first surface.
  void GetRightSurface(KOVAIdentifier& surface) const { surface = _rightSurface; }  ///< Writes the second surface.

  /// Whether both ends are of the kind `Closed`.
  bool IsClosed() const;
  /// Whether the curve is closed, and its first and last samples carry exactly the same tangent.
  bool IsPeriodic() const;

 private:
  std::vector<KOVAIntersectionCurvePoint> _points;
  KOVAIntersectionCurveLimit _start;
  KOVAIntersectionCurveLimit _end;
  KOVAIdentifier _leftSurface;
  KOVAIdentifier _rightSurface;
};
