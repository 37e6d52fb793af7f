#pragma once

#include <functional>
#include <optional>
#include <string>

/// The figures that `./dev bench` prints. Each is registered by a static object:
///
///     Ratio const curvePoint("curve: eval / evaluate<0>", 1.2, [] {
///       return Contest{libraryWork(), yardstickWork()};
///     });
///
/// The function runs only when the figure is asked for, so that is where shapes are built.
namespace bench {

/// Work that can be run any number of times, and the number of items that one run handles.
struct Work {
  std::function<void()> run;
  double items = 1;
};

/// The best time of several rounds, for work that cannot take turns with what it is compared to.
double bestSecondsAnItem(Work const& work);

/// Two pieces of work to be timed side by side.
struct Contest {
  Work subject;
  Work reference;
};

/// The time for an item of the subject over the time for an item of the reference. The two run in turns and the
/// best time of each counts, so the ratio means the same on every machine, busy or not.
struct Ratio {
  Ratio(std::string const& name, std::optional<double> limit, std::function<Contest()> prepare);
};

/// A figure that is counted, not timed: allocations, bytes, or a ratio of such.
struct Count {
  Count(std::string const& name, std::optional<double> limit, std::function<double()> count);
};

}  // namespace bench
