/*
 * Reads and writes numbers and texts in fixed columns. FieldReader walks along one line and hands
 * each numeric slice to ParseIntField or ParseRealField, which know nothing of its place; their
 * FieldError is turned into an InputError with file, line and column. The Format functions go the
 * other way: those for reals refuse infinities and NaN, and most fit the result to a width, with
 * asterisks for a number that is too wide.
 */
#include "common/fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/errors.h"

namespace zelmor {
namespace {

// Blanks are dropped inside the field as well as around it, so "1 234" reads as 1234.
std::string Trimmed(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

void RequireFinite(double value) {
  if (!std::isfinite(value)) throw FieldError("value is not a finite number");
}

std::string Fit(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width)
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

FieldReader::FieldReader(std::string_view line, std::string file, int line_number)
    : line_(line), file_(std::move(file)), line_number_(line_number) {}

std::string_view FieldReader::Take(int width) {
  // Clamping lets a line end early: a field past the end is an empty view, which the number
  // parsers read as 0. The column still moves by the full width, so later fields keep their
  // places.
  std::size_t start = std::min(column_, line_.size());
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(width), line_.size() - start);
  column_ += static_cast<std::size_t>(width);
  return line_.substr(start, length);
}

void FieldReader::Fail(const std::string& message) const {
  throw InputError(file_.empty() ? std::string("input") : file_, line_number_, message);
}

long FieldReader::Int(int width) {
  std::size_t at = column_ + 1;
  try {
    return ParseIntField(Take(width));
  } catch (const FieldError& e) {
    Fail(std::string(e.what()) + " in column " + std::to_string(at));
  }
}

double FieldReader::Real(int width, int decimals) {
  std::size_t at = column_ + 1;
  try {
    return ParseRealField(Take(width), decimals);
  } catch (const FieldError& e) {
    Fail(std::string(e.what()) + " in column " + std::to_string(at));
  }
}

std::string FieldReader::Text(int width) {
  std::string text(Take(width));
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

void FieldReader::Skip(int width) {
  column_ += static_cast<std::size_t>(width);
}

std::string_view FieldReader::Rest() const {
  return column_ < line_.size() ? line_.substr(column_) : std::string_view();
}

long ParseIntField(std::string_view field) {
  std::string s = Trimmed(field);
  if (s.empty()) return 0;
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) throw FieldError("no digits in an integer field");
  for (std::size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') throw FieldError("'" + s + "' is not an integer");
  }
  // strtol reports overflow through errno and does not reset it, so an old ERANGE would refuse a
  // good value.
  errno = 0;
  long value = std::strtol(s.c_str(), nullptr, 10);
  if (errno == ERANGE) throw FieldError("'" + s + "' is out of range");
  return value;
}

double ParseRealField(std::string_view field, int decimals) {
  std::string s = Trimmed(field);
  if (s.empty()) return 0.0;
  std::string mantissa;
  std::string exponent;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') mantissa.push_back(s[i++]);
  bool point = false;
  bool digits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      mantissa.push_back(c);
      digits = true;
    } else if (c == '.' && !point) {
      mantissa.push_back(c);
      point = true;
    } else {
      break;
    }
  }
  if (!digits) throw FieldError("'" + s + "' is not a number");
  if (i < s.size()) {
    char c = s[i];
    // A sign alone may begin the exponent, so "1.5-3" is 1.5 times 10 to the power -3, or 0.0015.
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      throw FieldError("'" + s + "' is not a number");
    exponent = s.substr(i);
    std::size_t k = (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) ? 1 : 0;
    if (k == exponent.size()) throw FieldError("'" + s + "' has no exponent digits");
    for (; k < exponent.size(); ++k) {
      if (exponent[k] < '0' || exponent[k] > '9') throw FieldError("'" + s + "' is not a number");
    }
  }
  double value = std::strtod(mantissa.c_str(), nullptr);
  int scale = exponent.empty() ? 0 : std::atoi(exponent.c_str());
  // Without a point the last digits are decimals: "12345" with 3 decimals is 12.345. The shift
  // adds to an exponent, so "12E2" with 1 decimal is 12 times 10, or 120.
  if (!point) scale -= decimals;
  if (scale != 0) value *= std::pow(10.0, scale);
  if (!std::isfinite(value)) throw FieldError("'" + s + "' is out of range");
  return value;
}

std::string FormatInt(long value, int width) {
  return Fit(std::to_string(value), width);
}

std::string FormatFixed(double value, int width, int decimals) {
  RequireFinite(value);
  // The shortest exactly rounded digits, as printf gives them, at a fraction of its cost: the
  // tables of the ephemeris programs print hundreds of thousands of them.
  char buffer[512];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return Fit(std::string(buffer, r.ptr), width);
}

std::string FormatExact(double value, int width) {
  RequireFinite(value);
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, r.ptr);
  // The shortest text that reads back as the same double is kept whole even when it is wider than
  // the column; asterisks would lose the value.
  if (static_cast<int>(text.size()) >= width) return text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string FormatExponent(double value, int width, int decimals) {
  RequireFinite(value);
  char buffer[64];
  int exponent = 0;
  std::string digits(static_cast<std::size_t>(decimals), '0');
  if (value != 0.0) {
    // printf puts one digit before the point and this form none, so it asks for one decimal less
    // and raises the exponent by 1: 1234 with 4 decimals goes from 1.234e+03 to 0.1234E+04. Zero
    // skips this and prints zeros with exponent 0.
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals > 0 ? decimals - 1 : 0, std::fabs(value));
    std::string s(buffer);
    std::size_t e = s.find('e');
    exponent = std::atoi(s.c_str() + e + 1) + 1;
    digits.clear();
    for (std::size_t k = 0; k < e; ++k) {
      if (s[k] != '.') digits.push_back(s[k]);
    }
  }
  std::snprintf(buffer, sizeof buffer, "%s0.%sE%c%02d", value < 0 ? "-" : "", digits.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return Fit(buffer, width);
}

// The exponent is rebuilt so that its letter can be chosen: 1234 with 3 decimals and 'D' gives
// 1.234D+03.
std::string FormatScientific(double value, int width, int decimals, char letter) {
  RequireFinite(value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", decimals, value);
  std::string s(buffer);
  std::size_t e = s.find('E');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::snprintf(buffer, sizeof buffer, "%s%c%c%02d", s.substr(0, e).c_str(), letter,
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return Fit(buffer, width);
}

// Unlike a number, a text that is too long is cut at its right end; a shorter one is set to the
// right.
std::string FormatText(std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width)
    return std::string(text.substr(0, static_cast<std::size_t>(width)));
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + std::string(text);
}

std::string FormatListValue(double value) {
  RequireFinite(value);
  char buffer[64];
  // At most 15 significant digits, without trailing zeros or a fixed width: 0.1 prints as 0.1.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  return buffer;
}

}  // namespace zelmor
