#pragma once
// What the ephemeris programs take from the request, the theory data file and the working
// directory before they walk the approximation file.
#include <string>

#include "common/earth_rotation.h"
#include "common/ephemeris_request.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/astronomy.h"
#include "ephemlib/table_headers.h"

namespace zelmor::ephem {

/// The Earth's orientation at the universal time `t` (UTC): the sidereal angle of UT1 and the
/// pole of the Earth rotation table where it has values, as the import takes them; elsewhere the
/// sidereal angle of UTC alone.
ephemlib::SiderealAngle SiderealAt(UniversalTime t, const EarthRotationTable& earth_rotation);
/// The orientation without Earth rotation values: UT1 = UTC and no polar motion.
ephemlib::SiderealAngle SiderealAt(UniversalTime t);

/// The Earth rotation table of the working directory for rows from `start` to `end` (leap
/// seconds from `leap_seconds`), with a console line for each note of the table, and one when
/// rows come before its first line (without values) or after its last (with its values held).
EarthRotationTable ReadEarthRotation(UniversalTime start, UniversalTime end,
                                     const TimeOffsetTable& leap_seconds);

/// The station of the request.
ephemlib::Station RequestStation(const EphemerisRequest& request);
/// 0 h of the first and of the last requested day, after the year rule.
UniversalTime RequestStart(const EphemerisRequest& request);
UniversalTime RequestEnd(const EphemerisRequest& request);

/// The theory data file of the satellite; a missing one throws `InputError` naming it.
TheoryDataFile RequireTheoryDataFile(const std::string& code,
                                     MagnitudeField magnitude = MagnitudeField::kRequired);
/// The approximation file; a missing one throws `InputError` naming it.
ephemlib::ApproximationFile RequireApproximationFile(const std::string& name);

/// The working satellite's files that both table programs walk: its theory data file (a first
/// line whose magnitude does not read gives no magnitude), the summary of its elements, the time
/// offsets and its approximation file. A missing file throws `InputError` naming it.
struct TableSources {
  TheoryDataFile data;
  ephemlib::ElementSummary elements;
  TimeOffsetTable offsets;
  ephemlib::ApproximationFile approximation;
};
TableSources ReadTableSources();

/// What every walk over the blocks takes from the sources and the request.
struct BlockRun {
  const ephemlib::ApproximationFile& approximation;
  const TimeOffsetTable& offsets;
  const EarthRotationTable& earth_rotation;
  const ephemlib::Station& station;
  ephemlib::Refraction refraction;  ///< the weather model
  UniversalTime start, end;         ///< 0 h of the first and of the last day
  int minimum_altitude;             ///< degrees
  char condition;                   ///< 'N' night only, 'D' day and night
};
/// The run refers to `sources`, `earth_rotation` and `station`, which must outlive it.
/// Implausible weather is reported here.
BlockRun RequestRun(const EphemerisRequest& request, const TableSources& sources,
                    const EarthRotationTable& earth_rotation, const ephemlib::Station& station,
                    const ephemlib::RefractionParameters& weather);

/// Replaces the text file `name` with the lines.
void WriteTable(const std::string& name, const ephemlib::TableLines& lines);

/// " now is the Date   dd.mm.yyyy", followed by "  or nnnnn in Modified Julian Day" when
/// `with_day_number`, for the universal time `t`.
std::string DateText(UniversalTime t, bool with_day_number);
/// The day number of a table's date line: the whole part of t + 1e-6.
long DayNumber(double mjd);

}  // namespace zelmor::ephem
