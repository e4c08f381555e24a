/*
 * Gathers what the table programs need before they walk the approximation file, and holds small
 * helpers for writing the tables. ReadTableSources starts from the satellite number, whose code
 * names the other files, and turns a missing one into an InputError. RequestRun then binds those
 * sources, the Earth rotation table and the station into a BlockRun by reference, so the caller
 * reads them first and keeps them alive. Times stay in UTC here, and SiderealAt makes the step to
 * UT1.
 */
#include "ephem/run_inputs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/console.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/satellite_number.h"
#include "common/units.h"
#include "ephemlib/calendar.h"
#include "ephemlib/run_notes.h"

namespace zelmor::ephem {
namespace {

// A millionth of a day in single precision, so that a date a rounding below midnight counts
// for the day it names.
constexpr double kDayNumberGuard = Single(1e-6f);
// Stops the build if widening the float does not give exactly this double, since the guard decides
// at which instant the day number changes.
static_assert(Bits(kDayNumberGuard) == 0x3eb0c6f7a0000000);

}  // namespace

ephemlib::SiderealAngle SiderealAt(UniversalTime t, const EarthRotationTable& earth_rotation) {
  const EarthOrientation e = earth_rotation.At(t).orientation;
  // Sidereal time follows UT1, so UTC minus UT1, in days, is taken off the UTC date first.
  const double theta = GreenwichSiderealAngle(t.mjd - e.utc_minus_ut1_days);
  return {std::sin(theta), std::cos(theta), e.px, e.py};
}

ephemlib::SiderealAngle SiderealAt(UniversalTime t) {
  return SiderealAt(t, EarthRotationTable());
}

EarthRotationTable ReadEarthRotation(UniversalTime start, UniversalTime end,
                                     const TimeOffsetTable& leap_seconds) {
  EarthRotationTable table = EarthRotationTable::Read(leap_seconds);
  for (const std::string& line : ephemlib::EarthRotationNotes(table, start, end)) {
    console::Line(line);
  }
  return table;
}

ephemlib::Station RequestStation(const EphemerisRequest& request) {
  try {
    return ephemlib::Station(request.x, request.y, request.z, request.LatitudeRadians());
  } catch (const std::invalid_argument& e) {
    // A station the constructor refuses is reported as an input error naming the request file.
    throw InputError(std::string(kEphemerisRequestName), 2, e.what());
  }
}

UniversalTime RequestStart(const EphemerisRequest& r) {
  return {ephemlib::DateToMjd(r.start.day, r.start.month, RequestYear(r.start.year))};
}

UniversalTime RequestEnd(const EphemerisRequest& r) {
  return {ephemlib::DateToMjd(r.end.day, r.end.month, RequestYear(r.end.year))};
}

TheoryDataFile RequireTheoryDataFile(const std::string& code, MagnitudeField magnitude) {
  std::optional<TheoryDataFile> data = ReadTheoryDataFile(code, magnitude);
  if (!data)
    throw InputError(TheoryDataFileName(code), "the satellite's theory data file is missing");
  return *data;
}

ephemlib::ApproximationFile RequireApproximationFile(const std::string& name) {
  std::optional<ephemlib::ApproximationFile> file = ephemlib::ReadApproximationFile(name);
  if (!file) throw InputError(name, "the approximation file is missing");
  return *file;
}

TableSources ReadTableSources() {
  const std::string code = ReadSatelliteNumber(0).code;
  TheoryDataFile data = RequireTheoryDataFile(code, MagnitudeField::kOptional);
  // Summarized before the return below, which moves `data` away.
  const ephemlib::ElementSummary elements = ephemlib::SummarizeElements(data);
  TimeOffsetTable offsets = TimeOffsetTable::Read();
  return {std::move(data), elements, std::move(offsets),
          RequireApproximationFile(ephemlib::ApproximationFileName(code))};
}

BlockRun RequestRun(const EphemerisRequest& request, const TableSources& sources,
                    const EarthRotationTable& earth_rotation, const ephemlib::Station& station,
                    const ephemlib::RefractionParameters& weather) {
  // The values are matched to the members of BlockRun by position, so both must keep the same
  // order.
  return {sources.approximation,
          sources.offsets,
          earth_rotation,
          station,
          ephemlib::Refraction::Weather(weather),
          RequestStart(request),
          RequestEnd(request),
          request.minimum_altitude,
          request.condition};
}

void WriteTable(const std::string& name, const ephemlib::TableLines& lines) {
  TextWriter out;
  for (const std::string& line : lines) out.Line(line);
  out.Commit(name);
}

long DayNumber(double mjd) {
  // The cast cuts off the fraction: 59999.9999995 plus the guard is 60000.0000005 and gives 60000,
  // where the bare value would give 59999.
  return static_cast<long>(mjd + kDayNumberGuard);
}

std::string DateText(UniversalTime t, bool with_day_number) {
  const ephemlib::CalendarTime c = ephemlib::MjdToCalendar(t.mjd);
  std::string text = " now is the Date   " + FormatInt(c.day, 2) + "." + FormatInt(c.month, 2) +
                     "." + FormatInt(c.year, 4);
  if (with_day_number) text += "  or " + FormatInt(DayNumber(t.mjd), 5) + " in Modified Julian Day";
  return text;
}

}  // namespace zelmor::ephem
