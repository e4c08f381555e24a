#pragma once
// Fixed-width fields of text lines, read and written as the system's files lay them out.

#include <string>
#include <string_view>

namespace zelmor {

/// Reads the fields of one line from left to right. A line shorter than its fields reads as if
/// padded with blanks. Failures throw `InputError` naming `file` and `line_number`.
class FieldReader {
 public:
  FieldReader(std::string_view line, std::string file = {}, int line_number = 0);

  /// Iw: blanks are ignored, an all-blank field is 0, a sign may lead.
  long Int(int width);
  /// Fw.d (also Ew.d, Dw.d): a number without a decimal point takes its last d digits as
  /// decimals; an exponent may follow with E or D.
  double Real(int width, int decimals);
  /// Aw: the w characters of the field, padded with blanks.
  std::string Text(int width);
  /// nX: skips the columns.
  void Skip(int width);
  /// Whatever is left of the line.
  std::string_view Rest() const;
  /// Whether every field read so far lay wholly within the line: a line cut short is told from
  /// one whose last fields are blank only by this.
  bool Whole() const { return column_ <= line_.size(); }

 private:
  std::string_view Take(int width);
  [[noreturn]] void Fail(const std::string& message) const;

  std::string_view line_;
  std::size_t column_ = 0;
  std::string file_;
  int line_number_;
};

/// Parses a number in the field conventions above; throws `FieldError` on anything else.
double ParseRealField(std::string_view field, int decimals);
long ParseIntField(std::string_view field);

// Writers. A value too wide for its field fills it with asterisks; a value that is not finite
// throws `FieldError`, so that no file ever holds NaN or infinity.

/// Iw, right-aligned.
std::string FormatInt(long value, int width);
/// Fw.d, right-aligned and rounded to d decimals.
std::string FormatFixed(double value, int width, int decimals);
/// The shortest text that reads back as the same number (fixed or with an exponent, whichever is
/// shorter), right-aligned in `width` columns; a longer text is not cut.
std::string FormatExact(double value, int width);
/// Ew.d: 0.ddd...E+nn.
std::string FormatExponent(double value, int width, int decimals);
/// 1PEw.d and 1PDw.d: one digit before the point, d after, then the letter, sign and exponent.
std::string FormatScientific(double value, int width, int decimals, char letter = 'E');
/// Aw: blanks before a shorter text, a longer one cut to its first w characters.
std::string FormatText(std::string_view text, int width);
/// A number for a list-directed line.
std::string FormatListValue(double value);

}  // namespace zelmor
