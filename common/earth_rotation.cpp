/*
 * Reads lines of pole coordinates and UTC-UT1, checks them and answers lookups by time. ParseLine
 * sorts headers from data and the row constructor checks ranges; both report faults as FieldError,
 * which Parse turns into an InputError with file and line. Read catches that error, so a bad file
 * costs a note and not the run, then joins the two files into one ascending list. At and Notes
 * rely on that order. The rows hold seconds and arcseconds, while At returns days and radians.
 */
#include "common/earth_rotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/errors.h"
#include "common/units.h"

namespace zelmor {
namespace {

// The latest date a table may give: MJD 100000 falls in 2132.
constexpr double kLastPossibleDate = 100000.0;
// Two dates closer than this are one date: the interpolation could not tell them apart.
constexpr double kSameDate = 0.1;

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// std::from_chars takes no leading '+', so it is removed first. The whole token must be used up:
// "1.2.3" ends at the second point and gives nothing.
std::optional<double> ToNumber(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  double value = 0.0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string Shown(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A token as the message quotes it: a long one is cut.
std::string Quoted(std::string_view token) {
  if (token.size() > 16) return "'" + std::string(token.substr(0, 12)) + "...'";
  return "'" + std::string(token) + "'";
}

bool AllZero(const std::vector<EarthRotationValues>& rows) {
  return std::all_of(rows.begin(), rows.end(), [](const EarthRotationValues& r) {
    return r.x_arcsec() == 0.0 && r.y_arcsec() == 0.0 && r.utc_minus_ut1() == 0.0;
  });
}

bool HasText(const TextFile& file) {
  return std::any_of(file.lines.begin(), file.lines.end(), [](const std::string& line) {
    return line.find_first_not_of(" \t\r") != std::string::npos;
  });
}

}  // namespace

EarthRotationValues::EarthRotationValues(double mjd, double x_arcsec, double y_arcsec,
                                         double utc_minus_ut1)
    : mjd_(mjd), x_arcsec_(x_arcsec), y_arcsec_(y_arcsec), utc_minus_ut1_(utc_minus_ut1) {
  // The comparisons are written negated so that a NaN, which compares false with everything, is
  // refused as well.
  if (!(std::abs(mjd) < kLastPossibleDate))
    throw FieldError("the date " + Shown(mjd, "%.6g") + " is no date of a table");
  if (!(std::abs(utc_minus_ut1) < kLargestUtcMinusUt1))
    throw FieldError("UTC-UT1 of " + Shown(utc_minus_ut1, "%.6g") + " s is not below 0.9 s");
  for (auto [name, value] : {std::pair{"x", x_arcsec}, std::pair{"y", y_arcsec}}) {
    if (!(std::abs(value) <= kLargestPoleComponent))
      throw FieldError(std::string("pole ") + name + " of " + Shown(value, "%.6g") +
                       "\" is beyond 1\"");
  }
}

std::optional<EarthRotationValues> EarthRotationTable::ParseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  for (char c : line) {
    bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\t' || c == '-' || c == '+';
    if (!allowed) return std::nullopt;
  }
  auto tokens = Tokens(line);
  if (tokens.empty()) return std::nullopt;
  auto date_at = [&](std::size_t i) -> std::optional<double> {
    if (i >= tokens.size()) return std::nullopt;
    auto date = ToNumber(tokens[i]);
    if (!date || *date <= 42000.0) return std::nullopt;
    return date;
  };
  std::size_t date_index = 0;
  const bool dated_first = tokens[0].find('.') != std::string_view::npos;
  // With no point in the first token, "2024 60310 0.1 0.2 0.01" has its date at index 1, while
  // "60310 0.1 0.2 0.01" has 0.1 there and falls back to index 0. When neither is a date the index
  // is 1 and the line is skipped below.
  if (!dated_first && (date_at(1) || !date_at(0))) date_index = 1;
  // A first token with a point is meant as the date: one that does not read is a broken line.
  if (dated_first && !ToNumber(tokens[0]))
    throw FieldError("the date " + Quoted(tokens[0]) + " does not read as a number");
  auto date = date_at(date_index);
  if (!date) return std::nullopt;
  // Checked only once a date is found, so a line of mere numbers is skipped but a dated line cut
  // short is an error.
  if (tokens.size() < date_index + 4)
    throw FieldError("fewer than three values (x, y, UTC-UT1) after the date");
  double values[3];
  const char* names[3] = {"x", "y", "UTC-UT1"};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string_view token = tokens[date_index + 1 + k];
    const auto value = ToNumber(token);
    if (!value)
      throw FieldError(std::string(names[k]) + " " + Quoted(token) + " does not read as a number");
    values[k] = *value;
  }
  return EarthRotationValues(*date, values[0], values[1], values[2]);
}

EarthRotationTable EarthRotationTable::Parse(const TextFile& file) {
  struct Numbered {
    EarthRotationValues values;
    int line;
  };
  std::vector<Numbered> rows;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    try {
      if (auto values = ParseLine(file.lines[i])) rows.push_back({*values, line});
    } catch (const FieldError& e) {
      throw InputError(file.name, line, e.what());
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Numbered& a, const Numbered& b) {
    return a.values.mjd() < b.values.mjd();
  });
  std::vector<EarthRotationValues> values;
  values.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i].values.mjd() - rows[i - 1].values.mjd() < kSameDate) {
      // Sorted order says nothing of the order in the file, so the line numbers decide which row
      // is reported as the repeat. Dates 60310.0 and 60310.05 are 0.05 apart, under 0.1, and count
      // as one.
      const Numbered& later = rows[i].line > rows[i - 1].line ? rows[i] : rows[i - 1];
      const Numbered& earlier = rows[i].line > rows[i - 1].line ? rows[i - 1] : rows[i];
      throw InputError(file.name, later.line,
                       "the date " + EarthRotationDateText(later.values.mjd()) + " also on line " +
                           std::to_string(earlier.line));
    }
    values.push_back(rows[i].values);
  }
  return EarthRotationTable(std::move(values));
}

EarthRotationTable EarthRotationTable::Read(const TimeOffsetTable& leap_seconds) {
  std::vector<std::string> notes;
  // The rows of one file, or nothing when it is missing or not used.
  auto rows_of = [&](std::string_view name) -> std::vector<EarthRotationValues> {
    const std::optional<TextFile> file = ReadTextFileIfExists(name);
    if (!file) return {};
    std::vector<EarthRotationValues> rows;
    try {
      // One refused line drops the whole file. Only the rows are taken over; the table that Parse
      // builds has no leap seconds, and the final one below gets them.
      rows = Parse(*file).rows_;
    } catch (const InputError& e) {
      notes.push_back(std::string(e.what()) + "; not used");
      return {};
    }
    if (rows.empty()) {
      if (HasText(*file))
        notes.push_back(file->name +
                        " has no line of the layout MJD, x, y (\"), UTC-UT1 (s); not used");
    } else if (AllZero(rows)) {
      notes.push_back(file->name + " holds only zeros, no Earth rotation values; not used");
      rows.clear();
    }
    return rows;
  };
  std::vector<EarthRotationValues> rows = rows_of("ERP.PGM");
  std::vector<EarthRotationValues> current = rows_of("ERP.cur");
  if (rows.empty()) {
    rows = std::move(current);
  } else if (!current.empty()) {
    // ERP.cur lengthens ERP.PGM at either end; where both have dates, ERP.PGM's are kept.
    std::vector<EarthRotationValues> joined;
    // Strict comparisons keep the joined list ascending without repeats. An ERP.cur date between
    // ERP.PGM's first and last is dropped even where ERP.PGM has a gap.
    for (const auto& row : current) {
      if (row.mjd() < rows.front().mjd()) joined.push_back(row);
    }
    joined.insert(joined.end(), rows.begin(), rows.end());
    for (const auto& row : current) {
      if (row.mjd() > rows.back().mjd()) joined.push_back(row);
    }
    rows = std::move(joined);
  }
  EarthRotationTable table(std::move(rows), leap_seconds);
  table.file_notes_ = std::move(notes);
  return table;
}

std::vector<std::string> EarthRotationTable::Notes(UniversalTime from, UniversalTime to) const {
  std::vector<std::string> notes = file_notes_;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    const double begin = rows_[i - 1].mjd(), end = rows_[i].mjd();
    // A gap counts when it overlaps the asked interval by more than an end point; lines exactly
    // three days apart are not named.
    if (end - begin > kEarthRotationGapDays && begin < to.mjd && end > from.mjd)
      notes.push_back("no Earth rotation values from " + EarthRotationDateText(begin) + " to " +
                      EarthRotationDateText(end) + " (" + Shown(end - begin, "%.0f") +
                      " days): bridged");
  }
  return notes;
}

std::optional<double> EarthRotationTable::LastDate() const {
  if (rows_.empty()) return std::nullopt;
  return rows_.back().mjd();
}

double EarthRotationTable::LeapSeconds(double mjd) const {
  return leap_seconds_.OffsetDays(mjd) * kSecondsPerDay;
}

EarthRotationAt EarthRotationTable::At(UniversalTime t) const {
  const double mjd = t.mjd;
  if (rows_.empty() || mjd < rows_.front().mjd()) return {};
  const EarthRotationValues& last = rows_.back();
  if (mjd >= last.mjd()) {
    // UT1 - TAI holds, so that a leap second after the last line does not move UT1.
    const double d = last.utc_minus_ut1() - (LeapSeconds(mjd) - LeapSeconds(last.mjd()));
    return {{last.x_arcsec() * kRadiansPerArcsecond, last.y_arcsec() * kRadiansPerArcsecond,
             d / kSecondsPerDay},
            mjd == last.mjd() ? EarthRotationSource::kTable : EarthRotationSource::kHeld};
  }
  // The time lies at or after the first row and before the last, so the search ends on a row that
  // has a predecessor, and next - 1 is valid. A table of one row never gets here.
  auto next = std::upper_bound(
      rows_.begin(), rows_.end(), mjd,
      [](double time, const EarthRotationValues& row) { return time < row.mjd(); });
  auto prev = next - 1;
  const double h = next->mjd() - prev->mjd();
  // Parse keeps the dates of one file at least 0.1 day apart, but rows joined from two files can
  // be closer; the earlier row's values then stand.
  const double f = h < kSameDate ? 0.0 : (mjd - prev->mjd()) / h;
  auto between = [f](double a, double b) { return a + (b - a) * f; };
  // Across a step of TAI - UTC the smooth quantity is UT1 - TAI: the later value is taken back
  // to the earlier line's count of leap seconds, and the step put in from the moment it applies
  // (a leap second lowers UTC - UT1 by a second).
  const double prev_leap = LeapSeconds(prev->mjd());
  // Example: UTC-UT1 goes from 0.4 to -0.6 s while the leap seconds go from 36 to 37. Then later
  // is -0.6 + 1 = 0.4, the interpolation gives 0.4, and d is 0.4 before the step and -0.6 after
  // it.
  const double later = next->utc_minus_ut1() + (LeapSeconds(next->mjd()) - prev_leap);
  const double d = between(prev->utc_minus_ut1(), later) - (LeapSeconds(mjd) - prev_leap);
  return {{between(prev->x_arcsec(), next->x_arcsec()) * kRadiansPerArcsecond,
           between(prev->y_arcsec(), next->y_arcsec()) * kRadiansPerArcsecond, d / kSecondsPerDay},
          EarthRotationSource::kTable};
}

std::string EarthRotationDateText(double mjd) {
  // Days from 1 March of the year 0 of the proleptic Gregorian calendar, in eras of 400 years.
  const long z = static_cast<long>(std::floor(mjd)) + 678881;
  // Integer division rounds toward zero, so a negative z is shifted first to get the era below it.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years begin in March here, which puts the leap day at the end; mp 0 is March, and 10 and 11
  // are January and February of the next calendar year.
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
}

}  // namespace zelmor
