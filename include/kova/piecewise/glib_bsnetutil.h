#pragma once

#include "kova/foundation/KOVABSplineNetDef3D.h"
#include "kova/piecewise/glib_pp_patch.h"

/// A B-spline net with the operations that lead to power-basis patches and back. The class adds no data.
class GLIB_BSNetUtil3 : public KOVABSplineNetDef3D {
 public:
  /// Shares the storage of `net`.
  explicit GLIB_BSNetUtil3(KOVABSplineNetDef3D const& net) : KOVABSplineNetDef3D(net) {}

  /// Column `j` as a curve along u, which shares nothing with the net.
  KOVABSplineDef3D uBSpline(int j) const;
  /// Row `i` as a curve along v, which has knots of its own but shares the row's points.
  KOVABSplineDef3D vBSpline(int i) const;

  /// A polynomial stand-in over the same rectangle, or this net if its weights do not vary or it has no span.
  ///
  /// Weights that vary in one direction lead to `makeUNonRat` or `makeVNonRat`. Otherwise the result is an open C²
  /// bicubic that meets this surface, at equal parameters, on a grid of degree + 1 steps in every span. Like
  /// `GLIB_BSUtil3D::makeNonRat`, the approximation has no tolerance and rounds corners off.
  KOVABSplineNetDef3D makeNonRat() const;
  /// For weights that vary along u only: replaces every column by a cubic through degree + 1 samples of each span.
  /// All columns share one parameter, which follows their summed chord lengths. The v knots and both periodic flags
  /// stay.
  KOVABSplineNetDef3D makeUNonRat() const;
  /// The same for weights that vary along v only.
  KOVABSplineNetDef3D makeVNonRat() const;

  /// `KOVABSpline3D::addKnot` for every column. No other holder of the net sees the change; the poles are decided anew.
  bool addUKnot(int breakIndex, int multiplicity);
  /// The same for every row.
  bool addVKnot(int breakIndex, int multiplicity);

  /// Moves each inner control point that lies nearer than `FuzzPos` to one of its eight neighbours to their mean, in
  /// place and row by row. That changes the shape; the pole codes stay. Returns true.
  bool removeDegen();
};

/// Stores a new array of `uCount` by `vCount` new patches, one for each pair of spans of the domain, in u-major order:
/// the caller releases every patch with `delete` and the array with `delete[]`. A net without a span, or with too few
/// points for its knots, gives null and counts of 0.
///
/// The patches are never rational. They are exact for a polynomial net, and otherwise those of `makeNonRat`.
void GetPPFromGkBs3(KOVABSplineNetDef3D const& net, GLIB_PP_Patch*** patches, int* uCount, int* vCount);
