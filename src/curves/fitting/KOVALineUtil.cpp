/*
 * Fits a line through the first and last points, snapped if there is a snapper, and returns it
 * only if every given point lies within tolerance.
 */
#include "kova/curves/fitting/KOVALineUtil.h"

#include "curves/fitting/fitting.h"

namespace {

template <class Line, int Dim>
KOVAHandle<Line> lineThrough(KOVAPolygonOf<KOVAPointOf<Dim>> const& points, KOVASnapperOf<Dim>* snapper,
                             double shortestChord) {
  int const n = points.size();
  if (n < 2) return {};
  double const tolerance = kova::fitTolerance(snapper);

  KOVAPointOf<Dim> start = points[0];
  bool const isClosed = start.DistanceTo(points[n - 1]) < tolerance;
  if (isClosed && n == 2) return {};
  // If the last point repeats the first, the one before it is the end: of A, B, C, A that is C.
  KOVAPointOf<Dim> end = points[isClosed ? n - 2 : n - 1];
  if (snapper) {
    snapper->snapPoint(&start);
    snapper->snapPoint(&end);
  }
  // Tested after snapping, which can bring the ends together and leave no direction to normalise.
  if (start.DistanceTo(end) < shortestChord) return {};

  KOVAHandle<Line> const line = new Line(start, (end - start).Normalize());
  return kova::passesThrough(*line, points, tolerance) ? line : KOVAHandle<Line>();
}

}  // namespace

KOVALine3DHandle KOVALineUtil3D::fitLine(KOVAPolygon3D const& points, KOVASnapper3D* snapper) {
  return lineThrough<KOVALine3D>(points, snapper, kova::fitTolerance(snapper));
}

KOVALine2DHandle KOVALineUtil2D::fitLine(KOVAPolygon2D const& points, KOVASnapper2D* snapper) {
  return lineThrough<KOVALine2D>(points, snapper, Gk_Def::FuzzPos);
}
