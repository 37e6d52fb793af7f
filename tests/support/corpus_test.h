#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/corpus.h"

/// The fixture of the tests on real geometry: `using CorpusKnots = CorpusTest;`, then `TEST_F(CorpusKnots, ...)`.
/// Without a corpus they are skipped, or fail if `KOVA_REQUIRE_CORPUS` is set.
class CorpusTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!corpus::models().empty()) return;
    char const* const why = "No corpus: set KOVA_CORPUS to a folder of models, or put them in ../shared/corpus.";
    if (std::getenv("KOVA_REQUIRE_CORPUS")) FAIL() << why;
    GTEST_SKIP() << why;
  }

  static std::vector<corpus::Curve> const& curves() { return corpus::models().curves; }
  static std::vector<corpus::PCurve> const& pcurves() { return corpus::models().pcurves; }
  static std::vector<corpus::Surface> const& surfaces() { return corpus::models().surfaces; }
};
