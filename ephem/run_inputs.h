#pragma once
// What the ephemeris programs take from the request, the theory data file and the working
// directory before they walk the approximation file.
#include <string>

#include "common/ephemeris_request.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/table_headers.h"

namespace zelmor::ephem {

/// The sine and cosine of the Greenwich mean sidereal angle at the universal time `t`.
SiderealAngle SiderealAt(UniversalTime t);

/// The station of the request.
Station RequestStation(const EphemerisRequest& request);
/// 0 h of the first and of the last requested day, after the year rule.
UniversalTime RequestStart(const EphemerisRequest& request);
UniversalTime RequestEnd(const EphemerisRequest& request);

/// The theory data file of the satellite; a missing one throws `InputError` naming it.
TheoryDataFile RequireTheoryDataFile(const std::string& code,
                                     MagnitudeField magnitude = MagnitudeField::kRequired);
/// The approximation file; a missing one throws `InputError` naming it.
ApproximationFile RequireApproximationFile(const std::string& name);

/// Replaces the text file `name` with the lines.
void WriteTable(const std::string& name, const TableLines& lines);

/// " now is the Date   dd.mm.yyyy", followed by "  or nnnnn in Modified Julian Day" when
/// `with_day_number`, for the universal time `t`.
std::string DateText(UniversalTime t, bool with_day_number);
/// The day number of a table's date line: the whole part of t + 1e-6.
long DayNumber(double mjd);

}  // namespace zelmor::ephem
