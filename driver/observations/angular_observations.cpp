#include "driver/observations/angular_observations.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "common/errors.h"
#include "common/units.h"
#include "driver/astro.h"

namespace zelmor::driver {
namespace {

struct CleanLine {
  std::vector<std::string> tokens;
  std::optional<double> equinox;  ///< set by a marker on the line
  bool negative_declination = false;
};

CleanLine Clean(std::string line) {
  CleanLine result;
  // The markers are matched without regard to case: "j2000" is as common as "J2000".
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool has_j2000 = upper.find("J2000") != std::string::npos;
  bool has_b1950 = upper.find("B1950") != std::string::npos;
  if (has_b1950) result.equinox = kB1950;
  if (has_j2000) result.equinox = kJ2000Equinox;
  for (std::string_view marker : {"J2000", "B1950"}) {
    if (auto at = upper.find(marker); at != std::string::npos) {
      line.erase(at, marker.size());
      upper.erase(at, marker.size());
    }
  }
  // The declination's sign stands after the time and the right ascension, so a '-' before
  // column 14 belongs to a date or a separator.
  if (line.size() > 13 && line.find('-', 13) != std::string::npos)
    result.negative_declination = true;
  for (char& c : line) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == ' ')) c = ' ';
  }
  std::size_t i = 0;
  while (i < line.size() && result.tokens.size() < 20) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) result.tokens.push_back(line.substr(start, i - start));
  }
  return result;
}

/// The whole token as a number of type T, or nothing when any of it does not read.
template <typename T>
std::optional<T> Number(const std::string& token) {
  T value{};
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

/// A field of an observation line, or why it is refused.
struct FieldValue {
  std::optional<double> value;
  LeftOutReason refused = LeftOutReason::kUnreadableField;
};

/// A field of at most `limit`.
FieldValue AtMost(const std::string& token, double limit) {
  auto value = Number<double>(token);
  if (!value) return {};
  if (*value > limit) return {std::nullopt, LeftOutReason::kOutsideLimits};
  return {value};
}

/// A seconds field: a '.' among its first three characters and a value of at most 60.
FieldValue Seconds(const std::string& token) {
  auto dot = token.find('.');
  if (dot == std::string::npos || dot > 2) return {};
  return AtMost(token, 60.0);
}

struct Date {
  int day = 0, month = 0, year = 0;
};

/// A date of three tokens in file order; `first_is_last` when the last token is the one
/// examined first (the dates of observation lines). Nothing when a value does not convert or
/// lies out of range.
std::optional<Date> ReadDate(const std::string& a, const std::string& b, const std::string& c,
                             bool first_is_last) {
  auto first = Number<int>(first_is_last ? c : a);
  auto month = Number<int>(b);
  auto other = Number<int>(first_is_last ? a : c);
  if (!first || !month || !other) return std::nullopt;
  Date date;
  if (*first > 81) {
    date = {*other, *month, *first};
  } else {
    date = {*first, *month, *other};
    if (date.year < 81) return std::nullopt;
  }
  if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) return std::nullopt;
  return date;
}

std::optional<int> StationNumber(const std::string& token) {
  auto number = Number<int>(token);
  if (number && *number >= 1000 && *number <= 9998) return number;
  return std::nullopt;
}

}  // namespace

// Far above any real station number, yet well inside an int.
constexpr double kLargestStationNumber = 1e9;

std::vector<ObservingStation> ParseObservingStations(const TextFile& file) {
  std::vector<ObservingStation> stations;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.lines[i];
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const int line_number = static_cast<int>(i + 1);
    TextReader reader(TextFile{file.name, {line}});
    std::vector<double> values;
    try {
      values = reader.Reals(4);
      if (values[0] != std::floor(values[0])) throw FieldError("the station number is not whole");
      if (!(std::fabs(values[0]) <= kLargestStationNumber)) {
        throw FieldError("the station number is out of range");
      }
    } catch (const std::exception& e) {
      // The first line is the table's header, unless it is a station's line itself.
      if (i == 0) continue;
      throw InputError(file.name, line_number, "a station line does not read");
    }
    const double radius =
        std::sqrt(values[1] * values[1] + values[2] * values[2] + values[3] * values[3]);
    if (!(radius > 6.2e6 && radius < 6.5e6)) {
      throw InputError(file.name, line_number,
                       "the station does not lie on the Earth's surface (X, Y, Z in metres)");
    }
    stations.push_back({static_cast<int>(values[0]), values[1], values[2], values[3]});
  }
  return stations;
}

AngularObservations ParseAngularObservations(const TextFile& file,
                                             const std::vector<ObservingStation>& stations,
                                             int default_station) {
  AngularObservations result;
  double equinox = kB1950;
  int station = default_station;
  std::optional<Date> date;   // nothing while no good date is in force
  int refused_date_line = 0;  // of the last date that failed its tests, while it is in force

  auto set_date = [&](std::optional<Date> read, int line_number) {
    date = read;
    refused_date_line = read ? 0 : line_number;
  };
  auto no_date = [&]() {
    return refused_date_line > 0
               ? "the date of line " + std::to_string(refused_date_line) + " fails its tests"
               : std::string("no date before it");
  };

  for (std::size_t n = 0; n < file.lines.size(); ++n) {
    const int line_number = static_cast<int>(n + 1);
    CleanLine line = Clean(file.lines[n]);
    if (line.equinox) equinox = *line.equinox;
    const auto& t = line.tokens;
    if (t.size() == 3) {
      set_date(ReadDate(t[0], t[1], t[2], false), line_number);
      continue;
    }
    if (t.size() == 4) {
      auto number = Number<int>(t[0]);
      if (auto s = StationNumber(t[0])) station = *s;
      set_date(number ? ReadDate(t[1], t[2], t[3], false) : std::nullopt, line_number);
      continue;
    }
    auto leave_out = [&](LeftOutReason reason, std::string what) {
      result.left_out.Add(line_number, reason, std::move(what));
    };
    // Read from the end: integer tokens after the declination seconds (plate numbers) are
    // passed over. A line of numbers without a seconds field is no observation; one with a
    // seconds field but too few numbers is one that lost a field.
    std::size_t k = t.size();
    while (k > 0 && t[k - 1].find('.') == std::string::npos) --k;
    if (k == 0 || t.size() < 5) continue;
    std::size_t s = k - 1;  // declination seconds
    if (s < 8) {
      leave_out(LeftOutReason::kUnreadableField, "fewer fields than an observation has");
      continue;
    }
    // In the line's order: the time, the right ascension, the declination.
    const std::array<FieldValue, 9> fields = {
        AtMost(t[s - 8], 24.0), AtMost(t[s - 7], 60.0), Seconds(t[s - 6]),
        AtMost(t[s - 5], 24.0), AtMost(t[s - 4], 60.0), Seconds(t[s - 3]),
        AtMost(t[s - 2], 90.0), AtMost(t[s - 1], 60.0), Seconds(t[s])};
    static constexpr std::array<const char*, 3> kFieldNames = {"time", "right ascension",
                                                               "declination"};
    std::optional<std::size_t> bad;
    for (std::size_t f = 0; f < fields.size() && !bad; ++f) {
      if (!fields[f].value) bad = f;
    }
    if (bad) {
      const bool outside = fields[*bad].refused == LeftOutReason::kOutsideLimits;
      leave_out(fields[*bad].refused, std::string(outside ? "a " : "the ") + kFieldNames[*bad / 3] +
                                          (outside ? " out of range" : " does not read"));
      continue;
    }

    std::size_t left = s - 8;  // tokens before the time
    if (left >= 3) {
      set_date(ReadDate(t[left - 3], t[left - 2], t[left - 1], true), line_number);
      if (!date) {
        leave_out(LeftOutReason::kOutsideLimits, "its date fails its tests");
        continue;
      }
      left -= 3;
    }
    if (left >= 1) {
      if (auto number = StationNumber(t[left - 1])) station = *number;
    }
    if (!date) {
      leave_out(
          refused_date_line > 0 ? LeftOutReason::kOutsideLimits : LeftOutReason::kUnreadableField,
          no_date());
      continue;
    }

    const double hours = *fields[0].value, minutes = *fields[1].value, seconds = *fields[2].value;
    const double sign = line.negative_declination ? -1.0 : 1.0;
    AngularObservation observation;
    observation.declination =
        sign * (*fields[6].value + (*fields[7].value + *fields[8].value / 60.0) / 60.0) * kPi /
        180.0;
    observation.right_ascension =
        (*fields[3].value + (*fields[4].value + *fields[5].value / 60.0) / 60.0) * kPi / 12.0;
    double fraction = (hours + (minutes + seconds / 60.0) / 60.0) / 24.0;
    observation.utc_mjd = CalendarToMjd(date->day, date->month, date->year) + fraction;
    observation.equinox_mjd = equinox;
    observation.line = line_number;
    const ObservingStation* found = nullptr;
    for (const auto& candidate : stations) {
      if (candidate.number == station) {
        found = &candidate;
        break;
      }
    }
    if (!found) {
      leave_out(LeftOutReason::kNoStation, "station " + std::to_string(station));
      continue;
    }
    observation.station = *found;
    result.points.push_back(observation);
  }
  return result;
}

}  // namespace zelmor::driver
