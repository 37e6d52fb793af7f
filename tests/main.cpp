/*
 * Runs the tests with a handler that turns an unexpected report into a test failure.
 */
#include <gmock/gmock.h>

#include "kova/base/gk_errmgr.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  Gk_ErrMgr::setHandler([](KOVAReport const& report) {
    ADD_FAILURE() << "Unexpected report: " << report.text << report.file << ':' << report.line;
  });
  return RUN_ALL_TESTS();
}
