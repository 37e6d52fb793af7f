#pragma once

#include <utility>

#include "kova/base/KOVAHandle.h"
#include "kova/base/KOVAPoint.h"

/// The two end points of a piece of a sequence, and whether the piece still runs the way it was given.
/// All points that one link is given are of its own dimension.
class Link {
 public:
  virtual ~Link() = default;

  virtual KOVAPoint* startPt() = 0;  ///< The start, which stays the link's.
  virtual KOVAPoint* endPt() = 0;    ///< The end, which stays the link's.
  virtual double length() = 0;       ///< The distance between the start and the end.
  /// Exchanges the start and the end, and toggles the forward flag.
  virtual void reverse() = 0;
  virtual void setStartPt(KOVAPoint* point) = 0;  ///< Copies `point` to the start.
  virtual void setEndPt(KOVAPoint* point) = 0;    ///< Copies `point` to the end.

  bool isForward() const { return _isForward; }                ///< The forward flag.
  void setForward(bool isForward) { _isForward = isForward; }  ///< Sets the flag alone; the points stay.

 private:
  bool _isForward = true;
};

/// A link in `Dim` dimensions; both ends start at the origin.
template <int Dim>
class LinkOf : public Link {
 public:
  KOVAPoint* startPt() override { return &_start; }
  KOVAPoint* endPt() override { return &_end; }
  double length() override { return _start.DistanceTo(_end); }
  void reverse() override {
    std::swap(_start, _end);
    setForward(!isForward());
  }
  void setStartPt(KOVAPoint* point) override { *startPt() = *point; }
  void setEndPt(KOVAPoint* point) override { *endPt() = *point; }

 private:
  KOVAPointOf<Dim> _start;
  KOVAPointOf<Dim> _end;
};

using Link2D = LinkOf<2>;  ///< The link of a curve of the plane.
using Link3D = LinkOf<3>;  ///< The link of a curve of space.

/// What `KOVACurveSequencer` needs to know of a curve. The caller implements it over curves of its own; those given
/// to one sequencer are all of one dimension.
class KOVASequenceBaseCurve : public KOVAReferenceCount {
 public:
  /// The point at `t`, made with `new` and handed over; null when there is none.
  virtual KOVAPoint* pointAt(double t) = 0;
  /// Turns the direction of the caller's curve round.
  virtual void reverse() = 0;
  /// A `Link2D` or a `Link3D`, made with `new` and handed over; never null.
  virtual Link* makeLink() = 0;
  /// The parameters of the start and of the end.
  virtual std::pair<double, double> paramRange() = 0;
};

using KOVASequenceBaseCurveHandle = KOVAHandle<KOVASequenceBaseCurve>;  ///< Keeps a caller's curve alive.
