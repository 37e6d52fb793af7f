/*
 * Sends failed checks, messages and warnings to one handler for the whole process, or to standard
 * error if none is set. The handler is kept behind a mutex, and each report takes its own copy of
 * it.
 */
#include "kova/base/gk_errmgr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

struct Route {
  std::mutex mutex;
  Gk_ErrMgr::Handler handler;
};

/// Never destroyed, because the destructors of static objects may still report.
Route& route() {
  static auto* const instance = new Route;
  return *instance;
}

Gk_ErrMgr::Handler currentHandler() {
  // The lock ends with this function, before the handler runs. A handler may therefore report or
  // call `setHandler` itself without a deadlock.
  std::scoped_lock const lock(route().mutex);
  return route().handler;
}

void writeToStandardError(KOVAReport const& report) {
  if (report.kind == KOVAReport::Kind::Assertion) {
    std::fprintf(stderr, "KOVA: check failed at %s:%d\n", report.file.c_str(), report.line);
    return;
  }
  char const* const label = report.kind == KOVAReport::Kind::Warning ? "KOVA warning" : "KOVA";
  // Adds a newline only if the text does not end with one.
  std::fprintf(stderr, "%s: %s%s", label, report.text.c_str(), report.text.ends_with('\n') ? "" : "\n");
}

void send(KOVAReport const& report) {
  if (Gk_ErrMgr::Handler const handler = currentHandler()) {
    handler(report);
  } else {
    writeToStandardError(report);
  }
}

}  // namespace

Gk_ErrMgr::Handler Gk_ErrMgr::setHandler(Handler handler) {
  std::scoped_lock const lock(route().mutex);
  // The old handler goes back to the caller, who can restore it later. An empty one brings back
  // standard error.
  return std::exchange(route().handler, std::move(handler));
}

void Gk_ErrMgr::doAssert(char const* file, int line) { send({KOVAReport::Kind::Assertion, "", file, line}); }

void KOVAAssert(bool condition, char const* message) {
  if (!condition) send({KOVAReport::Kind::Message, message, "", 0});
}

void KOVAWarningEvent::Fire(char const* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  // This first pass only measures. It uses up the argument list, which is why it is started again
  // for the second.
  int const length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);

  // A format error gives a negative length, which becomes an empty text.
  std::string text(std::max(length, 0), ' ');
  va_start(arguments, format);
  // The extra byte is the string's own terminator. Without it the last character would be cut off.
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  send({KOVAReport::Kind::Warning, text, "", 0});
}
