#pragma once

#include <string>

/// The string of the data-exchange family, which has wide characters.
using KOVAString = std::wstring;

/// The ASCII form of a `KOVAString`; any other character becomes '?'.
class KOVAStringAsciiCharUtil {
 public:
  /// Converts `text`.
  explicit KOVAStringAsciiCharUtil(KOVAString const& text);

  /// The converted text, which lives as long as this object.
  char const* c_str() const { return _ascii.c_str(); }

 private:
  std::string _ascii;
};
