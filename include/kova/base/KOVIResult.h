#pragma once

/// The answer of an operation that faces the data-exchange framework: 0 for success, else the reason for failing.
class KOVIResult {
 public:
  static constexpr long Success = 0;                 ///< The operation did its work.
  static constexpr long Failure = 0x1000001;         ///< There is no such object, or it cannot give the data.
  static constexpr long NotImplemented = 0x1000005;  ///< The operation is optional and this class lacks it.

  /// The result with this code.
  constexpr KOVIResult(long code = Success) : _code(code) {}

  /// The code. Note that success converts to false: ask `IsSuccess()` instead.
  constexpr operator long() const { return _code; }

  /// Whether the operation did its work.
  constexpr bool IsSuccess() const { return _code == Success; }

  /// Adds the result of a further step: the first failure stays.
  constexpr KOVIResult& operator&=(KOVIResult next) {
    if (IsSuccess()) _code = next._code;
    return *this;
  }

 private:
  long _code;
};
