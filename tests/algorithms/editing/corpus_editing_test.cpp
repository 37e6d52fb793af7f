/*
 * Runs the editing operations over recorded curves, pcurves and surfaces and measures each result
 * against reference points stored with the record. `forEach` builds a definition from a record,
 * hands it to a law and then checks that the law left it alone. `forEveryDirection` sits on top of
 * it and presents a surface as rows, once along u and once along v, so one law covers curves and
 * surfaces. Each law makes its edit and passes the result on with the domain it should have.
 * Reference points outside that domain are skipped, so the domain is checked separately.
 */
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kova/algorithms/editing/KOVABSplineExtender.h"
#include "kova/algorithms/editing/KOVABSplineMergeUtil.h"
#include "kova/algorithms/editing/KOVABSplineNetPoint3D.h"
#include "kova/algorithms/editing/KOVABSplineSplitUtil.h"

#include "algorithms/editing/editing_laws.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"

namespace {

// Relative to the size of the record: at size 1000 a point may be off by 1e-6.
constexpr double accuracy = 1e-9;

/// Expects the reference points that lie within the domain of `curve`.
template <int Dim>
void expectReferencePoints(corpus::CurveOf<Dim> const& record, KOVABSplineDefOf<Dim> const& curve) {
  // A result with too small a domain would skip samples and still pass here, so callers check the
  // domain as well.
  for (auto const& sample : record.samples) {
    if (!curve.domain().isContained(sample.t)) continue;
    EXPECT_LE(curve.eval(sample.t).GetCoords().DistanceTo(sample.point), accuracy * record.size) << sample.t;
  }
}

void expectReferencePoints(corpus::Surface const& record, KOVABSplineNetDef3D const& net) {
  for (auto const& sample : record.samples) {
    // A sample that `stick` has to move lies outside the span, and the net is not compared there.
    if (net.span().stick(sample.uv).DistanceTo(sample.uv) > 0) continue;
    EXPECT_LE(net.eval(sample.uv).GetCoords().DistanceTo(sample.point), accuracy * record.size)
        << sample.uv[0] << ", " << sample.uv[1];
  }
}

/// A pcurve as a curve in the plane z = 0, for the edits that only space curves have.
corpus::Curve inSpace(corpus::PCurve const& pcurve) {
  // Each pair of coordinates becomes a triple, so 1, 2, 3, 4 turns into 1, 2, 0, 3, 4, 0. The old
  // list is emptied first because the loop appends, and the knots stay as they are.
  corpus::Curve curve{pcurve, pcurve.knots, {}};
  curve.coordinates.clear();
  for (std::size_t i = 0; i < pcurve.coordinates.size(); i += 2)
    curve.coordinates.insert(curve.coordinates.end(), {pcurve.coordinates[i], pcurve.coordinates[i + 1], 0.0});
  // The two remaining fields of a sample stay empty, since the comparison reads only the parameter
  // and the point.
  for (auto const& sample : pcurve.samples)
    curve.samples.push_back({sample.t, {sample.point[0], sample.point[1], 0}, {}, {}});
  return curve;
}

class CorpusEditing : public CorpusTest {
 protected:
  /// Calls `law(record, definition)` for each of `records`, and expects it to leave the definition alone.
  template <class Record, class Law>
  static void forEach(std::vector<Record> const& records, Law law) {
    for (Record const& record : records) {
      SCOPED_TRACE(record.name);
      // The law sees a const definition, but a copy it edits may share storage with it. Comparing
      // with a definition built afresh from the record reveals a write that went through such a
      // copy.
      auto const source = corpus::definitionOf(record);
      law(record, source);
      EXPECT_EQ(fingerprintOf(source), fingerprintOf(corpus::definitionOf(record)));
    }
  }

  /// Calls `law(spline, expectPart)` for every curve and pcurve, and for both directions of every surface.
  /// `expectPart(result, domain)` expects an edited spline over that domain, with the reference points that lie in it.
  template <class Law>
  static void forEveryDirection(Law law) {
    auto const expectDomain = [](auto const& result, Gk_Domain const& domain) {
      // Large parameters round by more than the knot tolerance.
      double const rounding = 1e-15 * (std::abs(domain.low()) + std::abs(domain.high()));
      // The larger tolerance wins. A domain from 1e8 to 2e8 gets a rounding of 1e-15 * 3e8 = 3e-7.
      EXPECT_TRUE(result.isConsistent() && result.domain().isSame(domain, std::max(rounding, Gk_Def::FuzzKnot)));
    };
    auto const onCurve = [&](auto const& record, auto const& source) {
      law(KOVAEditableBSpline(source), [&](auto const& result, Gk_Domain const& domain) {
        expectDomain(result, domain);
        expectReferencePoints(record, result);
      });
    };
    forEach(curves(), onCurve);
    forEach(pcurves(), onCurve);
    forEach(surfaces(), [&](corpus::Surface const& record, KOVABSplineNetDef3D const& source) {
      // The rows carry only the u direction of `net`, so v is edited by transposing first. The
      // untouched v knots and periodic flag are put back afterwards, and the net is turned back
      // before the comparison because the samples are in the original order of u and v.
      for (bool const alongV : {false, true}) {
        auto const turned = [&](KOVABSplineNetDef3D const& net) { return alongV ? net.transpose() : net; };
        KOVABSplineNetDef3D const net = turned(source);
        law(KOVABSplinePolygon3D(net), [&](KOVABSplinePolygon3D const& result, Gk_Domain const& domain) {
          expectDomain(result, domain);
          expectReferencePoints(record, turned({result, net.isVPeriodic(), net.vKnots()}));
        });
      }
    });
  }
};

TEST_F(CorpusEditing, InsertionAtEveryBreakAndInEverySpanKeepsTheShape) {
  forEveryDirection([](auto const& source, auto expectPart) {
    auto refined = source;
    for (double const t : probesOf(source.knots(), 1)) {
      // In a span hardly longer than the knot tolerance, an insertion would move a break instead.
      int near = 0;
      if (source.knots().find(t, &near) && source.knots().value(near) != t) continue;
      refined.insertKnot(t, source.degree());
    }
    // Without this an insertion that did nothing would pass, as the shape would be kept too.
    EXPECT_GT(refined.controlPoints().size(), source.controlPoints().size());
    expectPart(refined, source.domain());
  });
}

TEST_F(CorpusEditing, ElevationKeepsTheShape) {
  forEveryDirection([](auto const& source, auto expectPart) {
    auto raised = source;
    EXPECT_TRUE(raised.degreeElevate(2));
    expectPart(raised, source.domain());
  });
}

TEST_F(CorpusEditing, SplittingAndMergingAgainKeepTheShape) {
  forEveryDirection([]<class Spline>(Spline const& source, auto expectPart) {
    Gk_Domain const domain = source.domain();
    Spline low;
    Spline high;
    // A periodic spline is opened at its own lower end first, so the two parts still cover the
    // fractions 0 to 0.43 and 0.43 to 1. On a domain from 0 to 10 the cut is at 4.3. A failed
    // ASSERT leaves only this call of the law, and the next spline still runs.
    KOVABSplineSplitUtil cutter(source.isPeriodic() ? Spline(source).splitOpen(domain.low()) : source);
    ASSERT_TRUE(cutter.split(domain.locate(0.43), low, high));
    expectPart(low, partOf(domain, 0, 0.43));
    expectPart(high, partOf(domain, 0.43, 1));
    // Rows drop out at compile time, so only curves are merged again and compared over the whole
    // domain.
    if constexpr (!std::is_same_v<Spline, KOVABSplinePolygon3D>)
      expectPart(KOVABSplineMergeUtilOf(low, high).merge(true, Gk_Def::FuzzPos), domain);
  });
}

TEST_F(CorpusEditing, OpeningAtAnyParameterKeepsTheShape) {
  forEveryDirection([](auto const& source, auto expectPart) {
    if (!source.isPeriodic()) return;
    // One start lies before the domain and one inside it. On a domain from 0 to 10 the opened
    // spline runs from -4 to 6, then from 6 to 16. Samples are compared at their own parameters
    // without wrapping, so each start checks a different stretch.
    for (double const from : {-0.4, 0.6}) {
      Gk_Domain const round = partOf(source.domain(), from, from + 1);
      expectPart(source.Copy().splitOpen(round.low()), round);
    }
  });
}

TEST_F(CorpusEditing, SubsetsKeepTheShape) {
  forEveryDirection([](auto const& source, auto expectPart) {
    Gk_Domain const part = partOf(source.domain(), 0.07, 0.91);
    expectPart(KOVABSplineSplitUtil(source).subset(part), part);
  });
  // Here both directions are cut in one call. The fractions differ between u and v, so that a
  // mix-up shows even where the two domains are equal.
  forEach(surfaces(), [](corpus::Surface const& record, KOVABSplineNetPoint3D const& source) {
    Gk_Span const part(partOf(source.span()[0], 0.07, 0.91), partOf(source.span()[1], 0.11, 0.95));
    KOVABSplineNetPoint3D const net = source.subset(part);
    EXPECT_TRUE(net.span().IsSameAs(part, 0));
    expectReferencePoints(record, net);
  });
}

TEST_F(CorpusEditing, ExtendingAndTrimmingCurvesKeepTheShape) {
  std::vector<corpus::Curve> records = curves();
  for (corpus::PCurve const& pcurve : pcurves()) records.push_back(inSpace(pcurve));
  // `Trim` starts from the curve that the extender holds, not from the extended `result`, which it
  // overwrites. On a domain from 0 to 10 the curve is extended to -1 and 12, then trimmed to 0.7
  // and 9.1.
  forEach(records, [](corpus::Curve const& record, KOVABSpline3D const& source) {
    KOVABSpline3DExtender const extender(source);
    KOVABSpline3D result;
    Gk_Domain const wider = partOf(source.domain(), -0.1, 1.2);
    EXPECT_TRUE(extender.Extend(wider, result) && result.domain().isSame(wider));
    expectReferencePoints(record, result);
    Gk_Domain const part = partOf(source.domain(), 0.07, 0.91);
    EXPECT_TRUE(extender.Trim(part, result) && result.domain().isSame(part));
    expectReferencePoints(record, result);
  });
}

TEST_F(CorpusEditing, ExtendingAndTrimmingSurfacesKeepTheShape) {
  forEach(surfaces(), [](corpus::Surface const& record, KOVABSplineNetDef3D const& source) {
    KOVABSplineSurfExtender const extender(source);
    KOVABSplineNetDef3D result;
    Gk_Span const wider(partOf(source.span()[0], -0.1, 1.2), partOf(source.span()[1], -0.2, 1.1));
    // The span must match with tolerance zero, so the requested ends have to arrive unrounded.
    EXPECT_TRUE(extender.ExtendUV(wider, result) && result.span().IsSameAs(wider, 0));
    expectReferencePoints(record, result);
    Gk_Span const part(partOf(source.span()[0], 0.07, 0.91), partOf(source.span()[1], 0.11, 0.95));
    EXPECT_TRUE(extender.TrimUV(part, result) && result.span().IsSameAs(part, 0));
    expectReferencePoints(record, result);
  });
}

}  // namespace
