#include "kova/piecewise/lifting/glib_conic_arc.h"

#include <cmath>
#include <optional>

#include "kova/piecewise/glib_shared.h"

namespace {

/// The middle control point of a conic arc, where its end tangents meet. At infinity it is a vector, of weight 0.
struct Shoulder {
  KOVAPoint3D point;
  double weight = 0;
  bool atInfinity = false;
};

/// The parameters at which the lines `p0` + s·`d0` and `p1` + t·`d1` meet.
struct Crossing {
  double s = 0;
  double t = 0;
};

/// The lines are intersected with unit directions, so that the size of the arc has no say in what is parallel.
std::optional<Crossing> crossingOf(KOVAPoint3D const& p0, KOVAPoint3D const& d0, KOVAPoint3D const& p1,
                                   KOVAPoint3D const& d1) {
  Crossing along;
  if (!Intersect3DLines(p0, d0.Normalize(), p1, d1.Normalize(), &along.s, &along.t, nullptr)) return std::nullopt;
  return Crossing{along.s / d0.Length(), along.t / d1.Length()};
}

/// The five data of a conic arc.
struct ConicData {
  KOVAPoint3D start, startTangent, end, endTangent, through;

  /// Where the line from the passing point along `direction` crosses the chord strictly between its ends.
  std::optional<Crossing> chordCrossing(KOVAPoint3D const& direction) const {
    std::optional<Crossing> const crossing = crossingOf(through, direction, start, end - start);
    bool const inside = crossing && crossing->t > Gk_Def::FuzzReal && crossing->t < 1 - Gk_Def::FuzzReal;
    return inside ? crossing : std::nullopt;
  }
};

/// The Bezier parameter u of the point that the shoulder projects to this share of the chord, u² / ((1 − u)² + u²).
double bezierParameter(double chordShare) {
  double const ratio = std::sqrt(chordShare / (1 - chordShare));
  return ratio / (ratio + 1);
}

std::optional<Shoulder> finiteShoulder(ConicData const& conic) {
  std::optional<Crossing> const tangents = crossingOf(conic.start, conic.startTangent, conic.end, conic.endTangent);
  if (!tangents) return std::nullopt;
  KOVAPoint3D const shoulder = conic.start + tangents->s * conic.startTangent;
  KOVAPoint3D const rise = shoulder - conic.through;
  std::optional<Crossing> const chord = conic.chordCrossing(rise);
  if (!chord) return std::nullopt;

  double const u = bezierParameter(chord->t);
  KOVAPoint3D const pull = (1 - u) * (1 - u) * (conic.through - conic.start) + u * u * (conic.through - conic.end);
  return Shoulder{shoulder, (pull * rise) / (2 * u * (1 - u) * (rise * rise)), false};
}

std::optional<Shoulder> shoulderAtInfinity(ConicData const& conic) {
  std::optional<Crossing> const chord = conic.chordCrossing(conic.startTangent);
  if (!chord) return std::nullopt;

  double const u = bezierParameter(chord->t);
  double const middleBasis = 2 * u * (1 - u);
  return Shoulder{-chord->s * (1 - middleBasis) / middleBasis * conic.startTangent, 0, true};
}

std::optional<Shoulder> shoulderOf(ConicData const& conic) {
  double const cosine = conic.startTangent.Normalize() * conic.endTangent.Normalize();
  bool const parallel = std::abs(std::abs(cosine) - 1) < GLIB_Shared::GetZero();
  std::optional<Shoulder> const shoulder = parallel ? shoulderAtInfinity(conic) : finiteShoulder(conic);
  bool const finite = shoulder && std::isfinite(shoulder->weight) && std::isfinite(shoulder->point.Length());
  return finite ? shoulder : std::nullopt;
}

KOVAPolygonWeight3D bezierPointsOf(ConicData const& conic) {
  KOVAWeightPoint3D const first(conic.start, 1, true);
  KOVAWeightPoint3D const last(conic.end, 1, true);
  std::optional<Shoulder> const shoulder = shoulderOf(conic);
  if (shoulder && shoulder->atInfinity) {
    // One degree higher, the same arc has no control point at infinity.
    KOVAPoint3D const reach = 2 * shoulder->point;
    return {first, {conic.start + reach, 1.0 / 3, true}, {conic.end + reach, 1.0 / 3, true}, last};
  }
  if (shoulder && std::abs(shoulder->weight) > GLIB_Shared::GetZero())
    return {first, {shoulder->point, shoulder->weight, true}, last};
  return {first, last};
}

}  // namespace

bool Make_One_Arc(GLIB_Point const& start, GLIB_Point const& startTangent, GLIB_Point const& end,
                  GLIB_Point const& endTangent, GLIB_Point const& through, GLIB_Point* middle, double* weight) {
  std::optional<Shoulder> const shoulder = shoulderOf(
      {start.getGkPt3(), startTangent.getGkPt3(), end.getGkPt3(), endTangent.getGkPt3(), through.getGkPt3()});
  if (!shoulder) return false;
  *middle = shoulder->point;
  *weight = shoulder->weight;
  return true;
}

KOVABSCurve3DHandle Bola_2_Spline(GLIB_Point const& start, GLIB_Point const& startTangent, GLIB_Point const& end,
                                  GLIB_Point const& endTangent, GLIB_Point const& through) {
  return Bola_2_Spline(start.getGkPt3(), startTangent.getGkPt3(), end.getGkPt3(), endTangent.getGkPt3(),
                       through.getGkPt3());
}

KOVABSCurve3DHandle Bola_2_Spline(KOVAPoint3D const& start, KOVAPoint3D const& startTangent, KOVAPoint3D const& end,
                                  KOVAPoint3D const& endTangent, KOVAPoint3D const& through) {
  KOVAPolygonWeight3D const points = bezierPointsOf({start, startTangent, end, endTangent, through});
  int const degree = points.size() - 1;
  Gk_Partition const knots(degree, {{0, degree}, {1, degree}}, Gk_Def::FuzzKnot);
  return new KOVABSCurve3D(KOVABSplineDef3D(knots, points, false));
}
