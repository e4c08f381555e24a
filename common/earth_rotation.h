#pragma once
// The Earth rotation table: pole coordinates and UT1 by date, from ERP.PGM and ERP.cur. The
// import turns the stations into the theory's frame with it, and the ephemeris programs turn the
// satellite back into the Earth's frame with the same values.

#include <optional>
#include <string_view>
#include <vector>

#include "common/text_file.h"

namespace zelmor {

/// One line of the table: the date (MJD), the pole coordinates x, y (arcseconds) and UTC - UT1
/// (seconds).
struct EarthRotationValues {
  double mjd = 0.0;
  double x_arcsec = 0.0;
  double y_arcsec = 0.0;
  double utc_minus_ut1 = 0.0;
};

/// The pole offsets in radians and UTC - UT1 in days at one time.
struct EarthOrientation {
  double px = 0.0;
  double py = 0.0;
  double utc_minus_ut1_days = 0.0;
};

/// How long the last values of a table hold after its last date, in days, as a prediction of a
/// few days would: UT1 drifts by a few milliseconds in that time (a metre or two at the laser
/// satellites), far less than leaving it out, which costs up to 0.9 s.
inline constexpr double kEarthRotationCarryDays = 3.0;

class EarthRotationTable {
 public:
  EarthRotationTable() = default;
  explicit EarthRotationTable(std::vector<EarthRotationValues> rows) : rows_(std::move(rows)) {}

  /// The values of one line, or nothing for a line to skip: one that holds a character other
  /// than digits, '.', signs and blanks (a header), or without a date above 42000. The date is
  /// the first token when it holds a '.'; else the second when that is a date, else the first (a
  /// whole-number date). x, y and UTC - UT1 are the three tokens after it, and one that does not
  /// convert counts as 0.
  static std::optional<EarthRotationValues> ParseLine(std::string_view line);
  /// Every valid line of the file, in file order.
  static EarthRotationTable Parse(const TextFile& file);

  /// ERP.PGM of the working directory, with the lines of ERP.cur before and after its dates; either
  /// file alone when the other is missing; the empty table without both.
  static EarthRotationTable Read();

  /// The values at `mjd` (UTC): interpolated linearly between the two lines around it (a date
  /// equal to a line's takes the interval that begins there), the last line's from its date for
  /// `kEarthRotationCarryDays`; nothing before the first date or after that.
  std::optional<EarthOrientation> At(double mjd) const;

  /// The last time for which `At` gives values; nothing for the empty table.
  std::optional<double> End() const;

  const std::vector<EarthRotationValues>& rows() const { return rows_; }

 private:
  std::vector<EarthRotationValues> rows_;
};

}  // namespace zelmor
