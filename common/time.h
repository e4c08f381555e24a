#pragma once
// The two time scales. Universal time is what element epochs, observations and printed times use;
// theory time is the uniform scale in which the theory is integrated. Both are Modified Julian
// Dates in days, and they differ by the offset of the time-offset table (Delta_TA.PGM).

#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "common/units.h"

namespace zelmor {

inline constexpr double kJ2000 = 51544.5;  ///< MJD of the epoch J2000.0
/// Added to a Modified Julian Date, gives the Julian date.
inline constexpr double kMjdToJulianDate = 2400000.5;
/// The Julian date of the epoch J2000.0.
inline constexpr double kJ2000JulianDate = kJ2000 + kMjdToJulianDate;
static_assert(kJ2000JulianDate == 2451545.0);
inline constexpr double kDaysPerCentury = 36525.0;
inline constexpr double kMinuteInDays = 1.0 / 1440.0;

/// The days of `month` (1-12) of `year` (four digits) in the Gregorian calendar.
int DaysInMonth(int month, int year);

/// The Greenwich mean sidereal angle of the IAU 1982 definition (Aoki et al. 1982) at the universal
/// time `mjd` (UT1 where the Earth's rotation is known, else UTC); radians in [0, 2 pi). It is the
/// one angle between the Earth-fixed frame and the theory's frame of date: the import, the theory's
/// tesseral arguments, the initial vectors and the tables all turn by it.
double GreenwichSiderealAngle(double mjd);

/// A Modified Julian Date in universal time.
struct UniversalTime {
  double mjd = 0.0;
  friend auto operator<=>(const UniversalTime&, const UniversalTime&) = default;
};

/// A Modified Julian Date in the theory's uniform time.
struct TheoryTime {
  double mjd = 0.0;
  friend auto operator<=>(const TheoryTime&, const TheoryTime&) = default;
};

/// The time-offset table: dates (MJD) from which an offset in seconds holds. Every pair of the
/// file is kept; at a date the last pair in file order whose date is not later applies, and
/// before the first date the offset is 0.
class TimeOffsetTable {
 public:
  struct Entry {
    double mjd;
    double seconds;
  };

  TimeOffsetTable() = default;
  explicit TimeOffsetTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  /// Reads Delta_TA.PGM of the working directory: a header line, then pairs of date and seconds.
  /// A missing file gives the empty table (offset 0); a value that is not a number throws.
  static TimeOffsetTable Read(std::string_view name = "Delta_TA.PGM");
  static TimeOffsetTable Parse(const TextFile& file);

  /// The offset in days that applies at the date `mjd`.
  double OffsetDays(double mjd) const;

  TheoryTime ToTheory(UniversalTime t) const { return {t.mjd + OffsetDays(t.mjd)}; }
  /// The universal time of a theory time: t minus the offset found at t.
  UniversalTime ToUniversal(TheoryTime t) const { return {t.mjd - OffsetDays(t.mjd)}; }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace zelmor
