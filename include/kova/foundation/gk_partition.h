#pragma once

#include <memory>
#include <span>
#include <vector>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/gk_def.h"
#include "kova/base/gk_domain.h"
#include "kova/base/gk_linmap.h"

class KOVAStreamFormatter;

/// A distinct knot value with the number of equal knots that it stands for.
struct Gk_BreakPt {
  double value = 0.0;
  int multiplicity = 0;

  Gk_BreakPt() = default;
  Gk_BreakPt(double knotValue, int knotMultiplicity) : value(knotValue), multiplicity(knotMultiplicity) {}

  /// Whether this value lies below the other by more than `tolerance`.
  bool IsLess(Gk_BreakPt const& other, double tolerance) const;
  /// Always false: break points are compared with a tolerance or not at all.
  bool operator==(Gk_BreakPt const&) const { return false; }
};

/// The knot vector of a B-spline: break points in increasing order, the degree p and a knot tolerance.
///
/// The *flat knots* are the break values, each repeated by its multiplicity. The outermost knot at each end is not
/// stored, so n control points go with N = n + p - 1 flat knots and a clamped end has multiplicity p. The domain runs
/// from flat knot p - 1 to flat knot N - p, and the span that starts at flat knot L blends the control points
/// L - p + 1 to L + 1.
///
/// Copies share their break points, so a change made through one is seen through all; degree and tolerance belong to
/// each holder. `Copy()` shares nothing. Break indices are the caller's to keep in range.
class Gk_Partition {
 public:
  /// No break points, degree 0.
  Gk_Partition() : Gk_Partition(0, Gk_Def::FuzzKnot) {}
  /// No break points.
  Gk_Partition(int degree, double tolerance);
  /// Takes the break points as they come, in linear time.
  Gk_Partition(int degree, std::vector<Gk_BreakPt> breaks, double tolerance);
  /// From `n` flat knots, of which the first and the last are dropped when `withEnds` says that they are the outermost
  /// ones. Knots closer than `FuzzKnot` times the whole range become one break, whatever `tolerance` is.
  Gk_Partition(int degree, double const* knots, int n, bool withEnds, double tolerance);
  /// From break values and multiplicities, which count the outermost knots when `withEnds` is set. An end entry that
  /// is left without knots is dropped. Unequal counts are reported, and the smaller one is used.
  Gk_Partition(int degree, double const* values, int nValues, int const* multiplicities, int nMultiplicities,
               bool withEnds, double tolerance);
  Gk_Partition(Gk_Partition const&) = default;
  Gk_Partition& operator=(Gk_Partition const&) = default;
  ~Gk_Partition() = default;

  /// An equal partition with break points of its own.
  [[nodiscard]] Gk_Partition Copy() const;
  /// Whether another partition holds the same break points.
  bool isShared() const { return _body.use_count() > 1; }
  /// Takes break points of its own if they are shared.
  void detach();

  int degree() const { return _degree; }
  /// Parameters that differ by no more than this name the same knot.
  double tolerance() const { return _tolerance; }
  void setTolerance(double tolerance) { _tolerance = tolerance; }

  /// @name Break points
  /// @{
  int breakCount() const { return static_cast<int>(_body->breaks.size()); }
  /// All break points; the view lasts until one is added or removed.
  std::span<Gk_BreakPt const> breaks() const { return _body->breaks; }
  Gk_BreakPt const& operator[](int i) const { return _body->breaks[i]; }
  /// The value of break `i`; 0 for an index below 0.
  double value(int i) const { return i < 0 ? 0.0 : (*this)[i].value; }
  int multiplicity(int i) const { return (*this)[i].multiplicity; }
  /// Moves break `i`, which must stay between its neighbours.
  void setValue(int i, double value);
  /// Changes the number of knots at break `i`. Like `insert` and `remove`, it takes time for every knot that follows.
  void setMultiplicity(int i, int multiplicity);
  /// The break at which the domain starts; -1 below degree 1.
  int begin() const;
  /// The break at which the domain ends; `breakCount()` below degree 1.
  int end() const;
  /// @}

  /// @name Flat knots
  /// @{
  /// The number N of flat knots.
  int n_knots() const { return static_cast<int>(_body->flat.size()); }
  /// All flat knots; the view lasts until a knot is added or removed.
  std::span<double const> flatKnots() const { return _body->flat; }
  /// Flat knot `k`; 0 before the first knot, and the last knot's value past it.
  double knot(int k) const;
  /// The flat index of the last copy of break `i`; -1 for an index below 0.
  int knotIndex(int i) const { return i < 0 ? -1 : _body->lastKnot[i]; }
  /// The break that holds flat knot `k`, or -1 for a negative `k`. `offset` receives k - knotIndex(result).
  int breakIndex(int k, int* offset = nullptr) const;
  /// The break that holds the knot `j` steps from the last copy of break `i`: -1 before the first knot, and the last
  /// break past the last knot.
  int jthKnotIndexFromIthBreakPoint(int i, int j) const;
  /// The flat knots, with one more copy of the first and of the last when `withEnds` is set.
  KOVADynamicArray<double> knotList(bool withEnds) const;
  /// `knotList` in single precision.
  KOVADynamicArray<float> fKnotList(bool withEnds) const;
  /// Replaces the two arrays by the break values and multiplicities. The outermost knots are restored as periodic
  /// images when `periodic` is set, and otherwise, if `withEnds` asks for them, as further copies of the end knots.
  void breakMultList(KOVADynamicArray<double>& values, KOVADynamicArray<int>& multiplicities, bool periodic,
                     bool withEnds) const;
  /// The N - 1 differences of consecutive flat knots, which are the same for either flag.
  KOVADynamicArray<double> knotIntrvls(bool periodic) const;
  /// @}

  /// The parameter interval, with the partition's tolerance; [0, 0] below degree 1.
  Gk_Domain domain() const;
  /// Whether the break at the start (or the end) of the domain has multiplicity p, even if knots lie beyond it.
  bool isClamped(bool atStart) const;
  /// Whether the degree is not 0 and there are more than two breaks.
  bool isValid() const { return _degree != 0 && breakCount() > 2; }
  /// The number of control points that go with these knots.
  int pointCount() const { return n_knots() - _degree + 1; }
  /// The number of knots, and so of distinct control points, in one period of a periodic spline.
  int periodCount() const;
  /// The parameter at ratio `f` between the flat knots k and k + p.
  double knotToInsert(int k, double f) const;
  /// The parameter at ratio `f` between the Greville abscissae of the control points i and i + 1.
  double guessKnotCPData(int i, double f) const;

  /// Looks for a break within the tolerance of `t`. `index`, unless null, receives that break, or else the place at
  /// which `t` would be inserted.
  bool find(double t, int* index = nullptr) const;
  /// Like `find`, but also moves the break that it finds to `t`.
  bool bsearch(double t, int* index);
  /// Adds `m` knots at `t`, to the break that `bsearch` finds or as a new one. Returns the index of the break.
  int insert(double t, int m);
  /// Removes break `i` with all its knots. Returns true.
  bool remove(int i);
  /// Removes the first `nFront` and the last `nBack` flat knots, which go with as many control points.
  void dropKnots(int nFront, int nBack);
  /// Makes every break of `other` one of this partition, with at least the multiplicity that it has there.
  void merge(Gk_Partition const& other);
  /// Negates the knots and reverses their order: the domain [a, b] becomes [-b, -a].
  void reverse();
  /// Maps the knots and scales the tolerance. A reversing map is reported: reverse the partition first.
  void apply(Gk_LinMap const& map);
  /// Maps the domain onto `target`.
  void reparametrize(Gk_Domain const& target);
  /// Adds 1 to the degree and to every multiplicity.
  void raiseDegree();
  /// Drops the knots that the domain [a, b] does not need; `a` and `b` are break values. `nFront` and `nBack` receive
  /// the numbers dropped at each end. The last argument has no meaning.
  Gk_Partition& makeOpen(double a, double b, int* nFront, int* nBack, int = 0);
  /// Continues the knots periodically by p more at each end. `n` is the `periodCount()`.
  Gk_Partition& makePeriodic(int n);
  /// A partition with at least `n` breaks and the same flat knots: every span is divided evenly by breaks of
  /// multiplicity 0. With enough breaks already, or fewer than two, the result is a sharing copy.
  [[nodiscard]] Gk_Partition ensureNumBreaks(int n) const;

 private:
  /// The break points, with two tables that every write keeps current, so that no query has to count knots.
  struct Body {
    std::vector<Gk_BreakPt> breaks;
    std::vector<int> lastKnot;  ///< For each break, the flat index of its last copy.
    std::vector<double> flat;
  };

  void reindexFrom(int firstBreak);

  std::shared_ptr<Body> _body;
  int _degree;
  double _tolerance;
};

/// Writes the number of breaks and a line for each.
KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Partition const& knots);
