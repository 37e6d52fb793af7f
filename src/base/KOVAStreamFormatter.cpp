/*
 * Passes text and numbers on to the wrapped stream and returns itself, so that calls can be
 * chained.
 */
#include "kova/base/KOVAStreamFormatter.h"

#include <ostream>

KOVAStreamFormatter& KOVAStreamFormatter::operator<<(std::string_view text) {
  _stream << text;
  return *this;
}

KOVAStreamFormatter& KOVAStreamFormatter::operator<<(int value) {
  _stream << value;
  return *this;
}

KOVAStreamFormatter& KOVAStreamFormatter::operator<<(double value) {
  _stream << value;
  return *this;
}

KOVAStreamFormatter& KOVAStreamFormatter::operator<<(KOVAStreamFormatterObject object) {
  // A line end is a plain newline and does not flush the stream.
  if (object != margin) return *this << (object == endLine ? "\n" : " ");
  // Two blanks for each level: level 3 gives six.
  for (int level = 0; level < _level; ++level) *this << "  ";
  return *this;
}
