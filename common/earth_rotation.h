#pragma once
// The Earth rotation table: pole coordinates and UT1 by date, from ERP.PGM and ERP.cur. The
// import turns the stations into the theory's frame with it, and the ephemeris programs turn the
// satellite back into the Earth's frame with the same values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "common/time.h"

namespace zelmor {

/// One line of the table: the date (MJD of 0 h UTC, or of the time the line gives), the pole
/// coordinates x, y (arcseconds) and UTC - UT1 (seconds). The constructor refuses values that no
/// measurement of the Earth can give, with `FieldError`:
/// - |UTC - UT1| of 0.9 s or more: leap seconds keep UT1 - UTC within 0.9 s by the definition of
///   UTC, so such a value is a slip of a column (UT1 - TAI, or milliseconds);
/// - a pole component beyond 1": the pole circles its mean position by at most about 0.3" (the
///   Chandler and annual wobbles), and the mean has moved less than 0.5" since 1900, so the
///   published values stay within about 0.6"; beyond 1" it is a slip of units or columns;
/// - a date at or after MJD 100000 (the year 2132), which is no date of a table.
class EarthRotationValues {
 public:
  EarthRotationValues(double mjd, double x_arcsec, double y_arcsec, double utc_minus_ut1);

  double mjd() const { return mjd_; }
  double x_arcsec() const { return x_arcsec_; }
  double y_arcsec() const { return y_arcsec_; }
  double utc_minus_ut1() const { return utc_minus_ut1_; }

 private:
  double mjd_, x_arcsec_, y_arcsec_, utc_minus_ut1_;
};

inline constexpr double kLargestUtcMinusUt1 = 0.9;    ///< seconds, not reached
inline constexpr double kLargestPoleComponent = 1.0;  ///< arcseconds

/// Lines more than this many days apart are bridged by interpolation, and the gap is named:
/// over three days the straight line between two values of UT1 misses the fortnightly tide in
/// the length of day by some 0.2 ms (0.1 m at the station), a figure that grows with the square
/// of the gap (about 10 m over nine days).
inline constexpr double kEarthRotationGapDays = 3.0;

/// The pole offsets in radians and UTC - UT1 in days at one time.
struct EarthOrientation {
  double px = 0.0;
  double py = 0.0;
  double utc_minus_ut1_days = 0.0;
};

/// Where the values of a lookup come from.
enum class EarthRotationSource {
  kTable,  ///< a line's values, or interpolated between two lines
  kHeld,   ///< after the last line: its values, held
  kNone,   ///< no table, or before its first line: no UT1 and no pole (zeros)
};

struct EarthRotationAt {
  EarthOrientation orientation;
  EarthRotationSource source = EarthRotationSource::kNone;
};

class EarthRotationTable {
 public:
  EarthRotationTable() = default;
  /// `rows` in ascending date order, one per date. `leap_seconds` (TAI - UTC, as Delta_TA.PGM
  /// gives it) takes the steps of UTC out of the interpolation.
  explicit EarthRotationTable(std::vector<EarthRotationValues> rows,
                              TimeOffsetTable leap_seconds = {})
      : rows_(std::move(rows)), leap_seconds_(std::move(leap_seconds)) {}

  /// The values of one line, or nothing for a line to skip: one that holds a character other
  /// than digits, '.', signs and blanks (a header), or without a date above 42000. The date is
  /// the first token when it holds a '.'; else the second when that is a date, else the first (a
  /// whole-number date). x, y and UTC - UT1 are the three tokens after it. A line with a date
  /// whose values are missing, do not read, overflow or cannot be throws `FieldError`.
  static std::optional<EarthRotationValues> ParseLine(std::string_view line);
  /// Every valid line of the file, by date (tables come newest first as well as oldest first).
  /// A line that `ParseLine` refuses, or a second line of one date, throws `InputError` with the
  /// file and the line.
  static EarthRotationTable Parse(const TextFile& file);

  /// ERP.PGM of the working directory, with the lines of ERP.cur before and after its dates;
  /// either file alone when the other is missing or not used; the empty table without both. A
  /// file is not used when it is refused (`Parse`), holds no line of the layout, or holds only
  /// zeros (no measurement of the Earth); `Notes` says which and why.
  static EarthRotationTable Read(const TimeOffsetTable& leap_seconds);

  /// The values at the universal time `t` (UTC): interpolated linearly between the two lines
  /// around it (a time equal to a line's date takes the interval that begins there), with
  /// UT1 - TAI interpolated where TAI - UTC steps between the lines, so that UT1 is right on
  /// both sides of a leap second; after the last line its values (UT1 - TAI held across a later
  /// step); zeros before the first line and without a table.
  EarthRotationAt At(UniversalTime t) const;

  /// The date of the last line; nothing for the empty table.
  std::optional<double> LastDate() const;

  const std::vector<EarthRotationValues>& rows() const { return rows_; }
  /// What reading the files left out, and the gaps bridged that reach into the times from `from`
  /// to `to`, one line each, for the screens and prints.
  std::vector<std::string> Notes(UniversalTime from, UniversalTime to) const;

 private:
  double LeapSeconds(double mjd) const;

  std::vector<EarthRotationValues> rows_;
  TimeOffsetTable leap_seconds_;
  std::vector<std::string> file_notes_;
};

/// A date as "d.m.yyyy", for the notes on the table.
std::string EarthRotationDateText(double mjd);

}  // namespace zelmor
