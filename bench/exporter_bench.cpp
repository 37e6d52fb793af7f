/*
 * Times and weighs the interning of lines while few or many of them are alive. All three figures
 * read one set of measurements, taken together when the first of them is asked for. The steps of
 * that set depend on their order, because each leaves the registry as the next one finds it.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "kova/exporter/KOVAGkGeometryExporter.h"

#include "figures.h"
#include "support/allocations.h"

namespace {

constexpr int few = 1'000;
constexpr int many = 1'000'000;

/// Interns lines until all are there at once, then reads each by its identifier, then releases them.
bench::Work lifeOfLines(int count) {
  // The handles are allocated with the work, outside the timed run. The lambda is mutable because
  // a run fills and empties them.
  auto run = [lines = std::vector<KOVACurve3DHandle>(count)]() mutable {
    KOVAGkGeometryExporter exporter(nullptr);
    double root[3], direction[3];
    for (KOVACurve3DHandle& line : lines) line = KOVACurve3D::Create(new KOVALine3D({1, 2, 3}, {0, 0, 1}), nullptr);
    for (KOVACurve3DHandle const& line : lines)
      benchmark::DoNotOptimize(exporter.GetLinearCurveData(exporter.Identify(line), root, direction));
    // Emptying the handles here keeps the release inside the timed run and lets the next run start
    // with none held.
    for (KOVACurve3DHandle& line : lines) line = {};
  };
  return {std::move(run), static_cast<double>(count)};
}

double bytesToIntern(int count) {
  std::vector<KOVACurve3DHandle> lines(count);
  // Read after the vector is allocated, so the handles' own storage is not counted.
  long const before = heapUseSoFar().bytes;
  for (KOVACurve3DHandle& line : lines) line = KOVACurve3D::Create(new KOVALine3D, nullptr);
  return static_cast<double>(heapUseSoFar().bytes - before) / count;
}

/// The registry belongs to the process and never shrinks, so these are measured once and in this order.
struct Measurements {
  // Members are initialized in the order of their declaration, so moving one changes what the
  // others measure. The first million pays for the registry's growth, the second finds the room
  // already made.
  double secondsAmongFew = bench::bestSecondsAnItem(lifeOfLines(few));
  double bytesWithGrowth = bytesToIntern(many);
  double bytesOfTheObjects = bytesToIntern(many);
  double secondsAmongMany = bench::bestSecondsAnItem(lifeOfLines(many));
};

Measurements const& measured() {
  // Built at the first call and shared by the three figures; nothing is measured if none of them
  // is selected.
  static Measurements const measurements;
  return measurements;
}

bench::Count const growth("exporter: intern, query, release among 1,000,000 / among 1,000", 5,
                          [] { return measured().secondsAmongMany / measured().secondsAmongFew; });
bench::Count const objects("exporter: bytes of an interned line and its wrapper", {},
                           [] { return measured().bytesOfTheObjects; });
bench::Count const withRegistry("exporter: the same with all that the registry took to grow", {},
                                [] { return measured().bytesWithGrowth; });

}  // namespace
