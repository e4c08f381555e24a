#include "driver/observations/angular_observations.h"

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

/// A seconds field: a '.' among its first three characters and a value of at most 60.
std::optional<double> Seconds(const std::string& token) {
  auto dot = token.find('.');
  if (dot == std::string::npos || dot > 2) return std::nullopt;
  auto value = Number<double>(token);
  if (!value || *value > 60.0) return std::nullopt;
  return value;
}

std::optional<double> AtMost(const std::string& token, double limit) {
  auto value = Number<double>(token);
  if (!value || *value > limit) return std::nullopt;
  return value;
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

std::vector<AngularObservation> ParseAngularObservations(
    const TextFile& file, const std::vector<ObservingStation>& stations, int default_station) {
  std::vector<AngularObservation> observations;
  double equinox = kB1950;
  int station = default_station;
  std::optional<Date> date;  // nothing while no good date is in force

  for (const auto& raw : file.lines) {
    CleanLine line = Clean(raw);
    if (line.equinox) equinox = *line.equinox;
    const auto& t = line.tokens;
    if (t.size() == 3) {
      date = ReadDate(t[0], t[1], t[2], false);
      continue;
    }
    if (t.size() == 4) {
      auto number = Number<int>(t[0]);
      if (auto s = StationNumber(t[0])) station = *s;
      date = number ? ReadDate(t[1], t[2], t[3], false) : std::nullopt;
      continue;
    }
    if (t.size() < 9) continue;

    // Read from the end: integer tokens after the declination seconds (plate numbers) are
    // passed over.
    std::size_t k = t.size();
    while (k > 0 && t[k - 1].find('.') == std::string::npos) --k;
    if (k == 0) continue;
    std::size_t s = k - 1;  // declination seconds
    if (s < 8) continue;
    auto dec_seconds = Seconds(t[s]);
    auto dec_minutes = AtMost(t[s - 1], 60.0);
    auto dec_degrees = AtMost(t[s - 2], 90.0);
    if (!dec_seconds || !dec_minutes || !dec_degrees) continue;
    auto ra_seconds = Seconds(t[s - 3]);
    auto ra_minutes = AtMost(t[s - 4], 60.0);
    auto ra_hours = AtMost(t[s - 5], 24.0);
    if (!ra_seconds || !ra_minutes || !ra_hours) continue;
    auto seconds = Seconds(t[s - 6]);
    auto minutes = AtMost(t[s - 7], 60.0);
    auto hours = AtMost(t[s - 8], 24.0);
    if (!seconds || !minutes || !hours) continue;

    std::size_t left = s - 8;  // tokens before the time
    if (left >= 3) {
      date = ReadDate(t[left - 3], t[left - 2], t[left - 1], true);
      if (!date) continue;
      left -= 3;
    }
    if (left >= 1) {
      if (auto number = StationNumber(t[left - 1])) station = *number;
    }
    if (!date) continue;

    double sign = line.negative_declination ? -1.0 : 1.0;
    AngularObservation observation;
    observation.declination =
        sign * (*dec_degrees + (*dec_minutes + *dec_seconds / 60.0) / 60.0) * kPi / 180.0;
    observation.right_ascension =
        (*ra_hours + (*ra_minutes + *ra_seconds / 60.0) / 60.0) * kPi / 12.0;
    double fraction = (*hours + (*minutes + *seconds / 60.0) / 60.0) / 24.0;
    observation.utc_mjd = CalendarToMjd(date->day, date->month, date->year) + fraction;
    observation.equinox_mjd = equinox;
    const ObservingStation* found = nullptr;
    for (const auto& candidate : stations) {
      if (candidate.number == station) {
        found = &candidate;
        break;
      }
    }
    if (!found) continue;
    observation.station = *found;
    observations.push_back(observation);
  }
  return observations;
}

}  // namespace zelmor::driver
