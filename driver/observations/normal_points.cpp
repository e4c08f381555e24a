/*
 * Reads blocks of fixed-column lines in one forward pass. Each header is judged once, and yields
 * either a template point with the block's date, station and wavelength, or a reason that refuses
 * the whole block, or neither when the block is another target's. The lines up to the next block
 * start are then copied from the template and filled in, left out, or passed over accordingly.
 * Times must not step back within a block except across midnight.
 */
#include "driver/observations/normal_points.h"

#include <charconv>
#include <string>

#include "common/errors.h"
#include "common/units.h"
#include "driver/astro.h"

namespace zelmor::driver {
namespace {

constexpr double kSpeedOfLightMetres = kSpeedOfLight * 1000.0;  // m/s
static_assert(kSpeedOfLightMetres == 299792458.0);
constexpr long kHalfDayInTenthsOfSeconds = 432000;

/// The integer of columns first..last (1-based) after leading blanks; nothing when the field is
/// missing, empty or holds anything else.
std::optional<long> Field(std::string_view line, std::size_t first, std::size_t last) {
  // A line that ends inside the field counts as having none. Trailing blanks fail too, since the
  // number must reach the last column: "  12" reads as 12, "12  " does not.
  if (line.size() < last) return std::nullopt;
  std::string_view field = line.substr(first - 1, last - first + 1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  long value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

/// The data line without its blanks, when it is one: at least 54 characters of digits and '-'.
std::optional<std::string> DataLine(std::string_view line) {
  // The blanks go first, so the columns taken from a data line count its digits, not its
  // characters in the file.
  std::string packed;
  for (char c : line) {
    if (c == ' ' || c == '\r' || c == '\t') continue;
    if (!((c >= '0' && c <= '9') || c == '-')) return std::nullopt;
    packed.push_back(c);
  }
  if (packed.size() < 54) return std::nullopt;
  return packed;
}

int DigitsOf(long value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

std::vector<ObservingStation> ParseLaserStations(const TextFile& file) {
  return ParseObservingStations(file);
}

bool IsBlockStart(std::string_view line) {
  return line.substr(0, 5) == "99999";
}

bool HeaderNamesTarget(std::string_view header, long target) {
  if (target <= 0) return true;
  // A field that does not read compares unequal to any target, so it falls through to the seven
  // columns.
  if (DigitsOf(target) <= 5 && Field(header, 1, 5) == target) return true;
  // A seven-digit target of the years 2000-2009 has leading zeros: 0003902 is 3902.
  return Field(header, 1, 7) == target;
}

int WavelengthCode(std::string_view header) {
  auto code = Field(header, 21, 24);
  if (!code) return 5321;
  // 1064 becomes 10640, while 5320 is already in tenths and stays. Zero or a negative code passes
  // through for the caller to reject.
  if (*code >= 1000 && *code <= 2999) return static_cast<int>(*code * 10);
  return static_cast<int>(*code);
}

NormalPoints ParseNormalPoints(const TextFile& file, const std::vector<ObservingStation>& stations,
                               long target) {
  NormalPoints result;
  const auto& lines = file.lines;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("99999") == std::string::npos) ++i;
  while (i < lines.size()) {
    ++i;  // past the block start
    if (i >= lines.size()) break;
    const std::string& header = lines[i++];
    // `i` already points past the header, which makes it the header's own number counted from 1.
    const int header_line = static_cast<int>(i);
    // The values common to the block when it is usable, else why its points are left out.
    std::optional<NormalPoint> block;
    // At most one of `block` and `refused` gets set. Both empty means the block names another
    // target.
    std::optional<LeftOutReason> refused;
    std::string why;
    auto year = Field(header, 8, 9);
    auto day = Field(header, 10, 12);
    auto number = Field(header, 13, 16);
    // When the target columns hold no number, nobody can tell whose block it is, so its points are
    // reported as left out instead of being passed over.
    const bool target_reads =
        target <= 0 || Field(header, 1, DigitsOf(target) <= 5 ? 5 : 7) || Field(header, 1, 7);
    const bool ours = HeaderNamesTarget(header, target);
    if (!target_reads || (ours && !(year && day && number))) {
      refused = LeftOutReason::kUnreadableField;
      why = "the header of line " + std::to_string(header_line) + " does not read";
    } else if (ours) {
      // 71 to 99 mean 1971 to 1999, and 00 to 70 mean 2000 to 2070.
      const int full_year = static_cast<int>(*year >= 71 ? 1900 + *year : 2000 + *year);
      const double first_day = CalendarToMjd(1, 1, full_year);
      // The distance between two Januaries the first gives 365 or 366, so day 366 passes in 2024
      // and is refused in 2023.
      const long days_in_year = static_cast<long>(CalendarToMjd(1, 1, full_year + 1) - first_day);
      const ObservingStation* station = nullptr;
      for (const auto& s : stations) {
        if (s.number == *number) {
          station = &s;
          break;
        }
      }
      if (*day < 1 || *day > days_in_year) {
        refused = LeftOutReason::kOutsideLimits;
        why = "day " + std::to_string(*day) + " of " + std::to_string(full_year) +
              " in the header of line " + std::to_string(header_line);
      } else if (!station) {
        refused = LeftOutReason::kNoStation;
        why = "station " + std::to_string(*number);
      } else {
        block = NormalPoint{};
        block->station = *station;
        block->target = target > 0 ? target : Field(header, 1, 7).value_or(0);
        block->wavelength = WavelengthCode(header);
        // This ends the whole parse, unlike the other header faults, which cost only their own
        // block.
        if (block->wavelength <= 0) {
          throw InputError(file.name, header_line, "the wavelength is no laser's");
        }
        // Day 1 is January 1 itself, hence the 1 taken off.
        block->utc_mjd = first_day + static_cast<double>(*day) - 1.0;
      }
    }
    long previous = 0;
    for (; i < lines.size() && !IsBlockStart(lines[i]); ++i) {
      if (lines[i].find_first_not_of(" \t\r") == std::string::npos) continue;
      if (!block && !refused) continue;  // a block of another target
      const int line_number = static_cast<int>(i + 1);
      // One entry per line that is not blank, so the count is of points, not of blocks.
      if (refused) {
        result.left_out.Add(line_number, *refused, why);
        continue;
      }
      auto data = DataLine(lines[i]);
      std::optional<long> high, low, flight_high, flight_low;
      if (data) {
        // Columns 1-6 are tenths of a second of the day and 7-12 the rest in 1e-7 s; 13-18 are the
        // flight time in microseconds and 19-24 the rest in picoseconds.
        high = Field(*data, 1, 6);
        low = Field(*data, 7, 12);
        flight_high = Field(*data, 13, 18);
        flight_low = Field(*data, 19, 24);
      }
      if (!high || !low || !flight_high || !flight_low) {
        result.left_out.Add(line_number, LeftOutReason::kUnreadableField,
                            "the normal point does not read");
        continue;
      }
      long a = *high;
      // The points of a block follow in time; a time earlier by half a day or more is the next
      // day's, a smaller step back a point out of order, which no date could be given.
      if (a < previous && previous - a < kHalfDayInTenthsOfSeconds) {
        throw InputError(file.name, line_number,
                         "a normal point earlier than the one before it in its block");
      }
      // After 863990 a value of 10 steps back 863980, more than half a day, and becomes 864010.
      // `previous` keeps that raised value, so a following 20 is raised as well, to 864020.
      if (a < previous) a += 864000;  // past midnight
      previous = a;
      double time_of_day = static_cast<double>(a) * 0.1 + static_cast<double>(*low) * 1e-7;
      // Half the two-way time: 40000 microseconds there and back give 0.02 s, a range of
      // 5995849.16 m.
      double flight =
          (static_cast<double>(*flight_high) * 1e-6 + static_cast<double>(*flight_low) * 1e-12) *
          0.5;
      NormalPoint point = *block;
      // The line gives the time of emission; half the flight later the pulse is at the reflector.
      point.utc_mjd = (time_of_day + flight) / kSecondsPerDay + block->utc_mjd;
      point.range = kSpeedOfLightMetres * flight;
      // A weather field that does not read takes a default of 1013.2 mbar, 273.0 K or 90 percent,
      // and the point is kept.
      point.pressure = static_cast<int>(Field(*data, 32, 36).value_or(10132));
      point.temperature = static_cast<int>(Field(*data, 37, 40).value_or(2730));
      point.humidity = static_cast<int>(Field(*data, 41, 43).value_or(90));
      point.line = line_number;
      result.points.push_back(point);
    }
  }
  return result;
}

}  // namespace zelmor::driver
