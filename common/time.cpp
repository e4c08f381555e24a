#include "common/time.h"

#include <cmath>

#include "common/errors.h"

namespace zelmor {

double GreenwichSiderealAngle(double t) {
  // The polynomial at 0 h of the day and the rate over the fraction, so that the large term
  // does not swallow the digits of the time of day.
  const double d = std::trunc(t);
  const double f = t - d;
  const double tc = (d - kJ2000) / kDaysPerCentury;
  const double s0 = 1.753368559233266 + 628.3319706888409 * tc + 6.770713944903336e-06 * tc * tc -
                    4.508767234318685e-10 * tc * tc * tc;
  const double rate =
      1.002737909350795 + 5.900575455674703e-11 * tc - 5.893984333409384e-15 * tc * tc;
  double s = s0 + rate * f * kTwoPi;
  s -= std::trunc(s / kTwoPi) * kTwoPi;
  if (s < 0.0) s += kTwoPi;
  return s;
}

TimeOffsetTable TimeOffsetTable::Read(std::string_view name) {
  auto file = ReadTextFileIfExists(name);
  if (!file) return {};
  return Parse(*file);
}

TimeOffsetTable TimeOffsetTable::Parse(const TextFile& file) {
  TextReader reader(file);
  reader.SkipLine();
  std::vector<Entry> entries;
  while (true) {
    try {
      const auto pair = reader.TryReals(2);
      if (!pair) break;
      entries.push_back({(*pair)[0], (*pair)[1]});
    } catch (const InputError& e) {
      // The end of the file inside a pair ends the table there; a value that is no number
      // stays an error.
      if (e.line() <= static_cast<int>(file.lines.size())) throw;
      break;
    }
  }
  return TimeOffsetTable(std::move(entries));
}

double TimeOffsetTable::OffsetDays(double mjd) const {
  double seconds = 0.0;
  for (const Entry& e : entries_) {
    if (e.mjd <= mjd) seconds = e.seconds;
  }
  return seconds / kSecondsPerDay;
}

int DaysInMonth(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace zelmor
