#pragma once

#include <functional>
#include <string>

/// Something that the library has to say: a failed check, an operation that is not there, or a warning.
struct KOVAReport {
  /// Where a report comes from.
  enum class Kind {
    Assertion,  ///< A failed `KOVA_CHECK`; has a file and a line.
    Message,    ///< A failed `KOVAAssert`; has a text.
    Warning,    ///< A `KOVAWarningEvent`; has a text.
  };

  Kind kind;         ///< Where it comes from.
  std::string text;  ///< What it says.
  std::string file;  ///< The source file of a failed check.
  int line = 0;      ///< The line of a failed check.
};

/// Sends every report to standard error, or to a handler of the caller's.
/// A report never ends the operation that makes it, unless the handler throws.
class Gk_ErrMgr {
 public:
  /// Receives reports, on the thread that makes them.
  using Handler = std::function<void(KOVAReport const&)>;

  /// Sends all further reports to `handler`, or to standard error for an empty one. Returns the previous handler.
  static Handler setHandler(Handler handler);

  /// The point before each check at which a host could interrupt the library. It never does.
  static constexpr void checkAbort() {}

  /// Reports that the check at `line` of `file` failed.
  static void doAssert(char const* file, int line);

  /// Reports the check at `line` of `file` unless it `holds`, and returns `holds`. Write `KOVA_CHECK` instead.
  static bool check(bool holds, char const* file, int line) {
    checkAbort();
    if (!holds) [[unlikely]]
      doAssert(file, line);
    return holds;
  }
};

/// A consistency check: reports its own file and line when the condition is false, and lets the operation go on.
/// Its value is the condition's, so `if (!KOVA_CHECK(fits)) return;` reports and leaves.
#define KOVA_CHECK(...) Gk_ErrMgr::check(static_cast<bool>(__VA_ARGS__), __FILE__, __LINE__)

/// Reports `message` unless `condition` holds.
void KOVAAssert(bool condition, char const* message);

/// Warnings: things that went wrong outside the library.
struct KOVAWarningEvent {
  /// Reports a warning whose text is formatted as by `printf`.
  [[gnu::format(printf, 1, 2)]] static void Fire(char const* format, ...);
};
