#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/base/gk_errmgr.h"

/// Runs `action` and returns the reports that it made. Any other report fails the test.
///
///     EXPECT_THAT(reportsOf([&] { polygon *= tooFewFactors; }), SizeIs(1));
template <class Action>
std::vector<KOVAReport> reportsOf(Action&& action) {
  std::vector<KOVAReport> reports;
  Gk_ErrMgr::Handler previous = Gk_ErrMgr::setHandler([&](KOVAReport const& report) { reports.push_back(report); });
  action();
  Gk_ErrMgr::setHandler(std::move(previous));
  return reports;
}

/// The text that `write` sends to the formatter that it is given.
///
///     EXPECT_EQ(textOf([&](auto& out) { line.dump(out); }), "...");
template <class Write>
std::string textOf(Write&& write) {
  std::ostringstream stream;
  KOVAStreamFormatter out(stream);
  write(out);
  return stream.str();
}
