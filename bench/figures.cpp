/*
 * Registers figures as benchmarks, runs them and prints them as a table. Static Ratio and Count
 * objects register themselves before main starts, and main then runs the selected ones. A
 * benchmark hands its results to the reporter through the counters "figure", "limit" and "ns", so
 * both sides must use the same names. The exit code tells whether all limits were met.
 */
#include "figures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>

#include <benchmark/benchmark.h>

namespace bench {
namespace {

constexpr int roundsOfAContest = 15;
constexpr std::chrono::milliseconds shortestTiming(5);

// Repeats the work until 5 ms have passed, at least once, so that short work is not lost in the
// clock's resolution. Work of 2 ms runs three times; 6 ms / 3 runs / 1,000 items gives 2
// microseconds an item.
double secondsAnItem(Work const& work) {
  using Clock = std::chrono::steady_clock;
  auto const start = Clock::now();
  int runs = 0;
  do {
    work.run();
    ++runs;
  } while (Clock::now() - start < shortestTiming);
  return std::chrono::duration<double>(Clock::now() - start).count() / runs / work.items;
}

void record(benchmark::State& state, double figure, std::optional<double> limit) {
  state.counters["figure"] = figure;
  // Without a limit the counter is left out, which leaves the cell blank and keeps the figure from
  // counting as over.
  if (limit) state.counters["limit"] = *limit;
}

/// One line a figure, with its limit.
class FigureTable : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(Context const&) override {
    std::printf("%-72s %9s %9s %10s\n", "figure", "measured", "at most", "ns an item");
    // True tells the library to go ahead with the benchmarks.
    return true;
  }

  void ReportRuns(std::vector<Run> const& runs) override {
    for (Run const& run : runs) {
      // This is the registered name without the iteration count that the library appends to the
      // full one.
      std::printf("%-72s", run.run_name.function_name.c_str());
      printCell(run, "figure", 9);
      printCell(run, "limit", 9);
      printCell(run, "ns", 10);
      // The negated comparison makes a figure that is not a number count as over; a figure equal
      // to its limit passes.
      bool const over = run.counters.contains("limit") && !(run.counters.at("figure") <= run.counters.at("limit"));
      std::puts(over ? "  OVER" : "");
      std::fflush(stdout);
      _allMet &= !over;
    }
  }

  bool allMet() const { return _allMet; }

 private:
  static void printCell(Run const& run, char const* counter, int width) {
    if (run.counters.contains(counter)) {
      std::printf(" %*.2f", width, run.counters.at(counter).value);
    } else {
      std::printf(" %*s", width, "");
    }
  }

  bool _allMet = true;
};

}  // namespace

double bestSecondsAnItem(Work const& work) {
  double best = std::numeric_limits<double>::infinity();
  for (int round = 0; round < roundsOfAContest; ++round) best = std::min(best, secondsAnItem(work));
  return best;
}

Ratio::Ratio(std::string const& name, std::optional<double> limit, std::function<Contest()> prepare) {
  benchmark::RegisterBenchmark(name.c_str(), [limit, prepare = std::move(prepare)](benchmark::State& state) {
    // Shapes are built here, before the loop and outside the timings taken by secondsAnItem.
    Contest const contest = prepare();
    double subject = std::numeric_limits<double>::infinity();
    double reference = subject;
    while (state.KeepRunning()) {
      // Taking turns exposes both sides to the same disturbances, and the minimum drops the
      // disturbed rounds.
      subject = std::min(subject, secondsAnItem(contest.subject));
      reference = std::min(reference, secondsAnItem(contest.reference));
    }
    state.counters["ns"] = subject * 1e9;
    record(state, subject / reference, limit);
  })->Iterations(roundsOfAContest);
}

Count::Count(std::string const& name, std::optional<double> limit, std::function<double()> count) {
  benchmark::RegisterBenchmark(name.c_str(), [limit, count = std::move(count)](benchmark::State& state) {
    while (state.KeepRunning()) record(state, count(), limit);
  })->Iterations(1);
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Exit code 2 sets a mistyped option apart from 1, a missed limit.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench::FigureTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  return table.allMet() ? 0 : 1;
}
