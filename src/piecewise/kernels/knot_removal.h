#pragma once

#include <span>
#include <vector>

namespace kova {

/// Whether a removal whose deviation is exactly the GLIB tolerance goes through.
enum class AtTolerance { Accept, Refuse };

/// What is common to all control items of a spline that is to lose knots. An item is a point, or a row of points.
struct RemovalRule {
  int degree;
  int dim;    ///< The numbers in a point, over which a deviation is measured.
  int width;  ///< The numbers in an item.
  AtTolerance atTolerance;
};

/// A knot of a full flat knot vector.
struct FlatKnot {
  double value;
  int last;  ///< The index of its last copy.
  int multiplicity;
};

/// Removes up to `tries` copies of an interior knot from a spline of `count` items, as long as every point stays
/// within the GLIB tolerance, and closes up both arrays. Returns the number of copies removed.
int removeKnot(RemovalRule const& rule, double* knots, double* items, int count, FlatKnot const& knot, int tries);

/// Tries to remove `tries[i]` copies of every interior distinct knot i, in one pass of linear time, and shortens the
/// three arrays. The knot after one that vanishes is passed over. An unclamped spline stays as it is.
/// Returns the number of copies removed.
int removeKnots(RemovalRule const& rule, std::vector<double>& values, std::vector<int>& multiplicities,
                std::vector<double>& items, std::span<int const> tries);

/// The tries for `count` copies of knot `i` alone. An end knot or too many copies are reported, and nothing is tried.
std::vector<int> triesForOneKnot(std::span<int const> multiplicities, int i, int count);

/// Every value as often as its multiplicity says. With `complete`, an end that does not have `degree` + 1 copies gets
/// one more.
std::vector<double> flatKnots(int degree, std::span<double const> values, std::span<int const> multiplicities,
                              bool complete);

}  // namespace kova
