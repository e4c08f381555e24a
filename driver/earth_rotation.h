#pragma once
// The Earth rotation table of the observation import: pole coordinates and UT1 by date, from
// ERP.PGM or its replacement ERP.cur.

#include <optional>
#include <string_view>
#include <vector>

#include "common/text_file.h"

namespace zelmor::driver {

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

class EarthRotationTable {
 public:
  explicit EarthRotationTable(std::vector<EarthRotationValues> rows) : rows_(std::move(rows)) {}

  /// The values of one line, or nothing for a line to skip: one that holds a character other
  /// than digits, '.', signs and blanks (a header), or whose date is not a number above 42000.
  /// The date is the first token when it holds a '.', else the second; x, y and UTC - UT1 are
  /// the three tokens after it, and one that does not convert counts as 0.
  static std::optional<EarthRotationValues> ParseLine(std::string_view line);
  /// Every valid line of the file, in file order.
  static EarthRotationTable Parse(const TextFile& file);

  /// The table for observations up to `last_mjd`: ERP.PGM when it reaches that date, else
  /// ERP.cur when it starts no later and reaches it; nothing when neither does.
  static std::optional<EarthRotationTable> ForObservationsUpTo(double last_mjd);

  /// The values interpolated linearly between the two lines around `mjd` (a date equal to a
  /// line's takes the interval that begins there); zero outside the table.
  EarthOrientation At(double mjd) const;

  const std::vector<EarthRotationValues>& rows() const { return rows_; }

 private:
  std::vector<EarthRotationValues> rows_;
};

}  // namespace zelmor::driver
