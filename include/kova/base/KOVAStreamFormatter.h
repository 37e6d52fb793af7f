#pragma once

#include <iosfwd>
#include <string_view>

/// The indenting text stream that the `dump` operations write to.
///
///     out.line("Radius : ", radius);       // the margin, the items, the line end
///     KOVAStreamFormatter::Indent nested(out);
///     out << out.margin << 1 << out.separator << 2 << out.endLine;
class KOVAStreamFormatter {
 public:
  /// A piece of layout, written like any value.
  enum KOVAStreamFormatterObject {
    margin,     ///< The current indentation, two blanks a level.
    endLine,    ///< A line feed.
    separator,  ///< The blank between two items.
  };

  /// Indents a formatter's margin for as long as it lives.
  class Indent {
   public:
    /// Indents `out`.
    explicit Indent(KOVAStreamFormatter& out) : _out(out) { _out.indent(); }
    Indent(Indent const&) = delete;
    Indent& operator=(Indent const&) = delete;
    ~Indent() { _out.outdent(); }

   private:
    KOVAStreamFormatter& _out;
  };

  /// Writes to `stream`, which must outlive the formatter and decides how numbers look.
  explicit KOVAStreamFormatter(std::ostream& stream) : _stream(stream) {}

  /// Moves the margin one level to the right.
  void indent() { ++_level; }
  /// Moves the margin one level back.
  void outdent() { --_level; }

  /// Writes one whole line: the margin, the items and the line end.
  template <class... Items>
  KOVAStreamFormatter& line(Items const&... items) {
    *this << margin;
    (*this << ... << items);
    return *this << endLine;
  }

  KOVAStreamFormatter& operator<<(std::string_view text);             ///< Writes a text.
  KOVAStreamFormatter& operator<<(int value);                         ///< Writes an integer; a bool as 0 or 1.
  KOVAStreamFormatter& operator<<(double value);                      ///< Writes a real.
  KOVAStreamFormatter& operator<<(KOVAStreamFormatterObject object);  ///< Writes a piece of layout.

 private:
  std::ostream& _stream;
  int _level = 0;
};
