/*
 * Writes the ephemeris request as lines of fixed columns and reads it back. FormatEphemerisRequest
 * and ParseEphemerisRequest must agree on the order and widths of the fields, so a change to one
 * needs the same change in the other. Reading also checks dates, step, condition and build switch,
 * and reports a fault through the reader. Angles travel as sexagesimal parts and become radians
 * only on request.
 */
#include "common/ephemeris_request.h"

#include <cmath>

#include "common/errors.h"
#include "common/fields.h"
#include "common/files.h"
#include "common/time.h"
#include "common/units.h"

namespace zelmor {
namespace {

// FormatInt pads with blanks, which become zeros: 7 gives "07".
std::string TwoDigits(int value) {
  std::string text = FormatInt(value, 2);
  for (char& c : text) {
    if (c == ' ') c = '0';
  }
  return text;
}

std::string DayText(const CalendarDay& day) {
  return "    " + TwoDigits(day.day) + "  " + TwoDigits(day.month) + "  " + FormatInt(day.year, 4);
}

int IntegerValue(TextReader& reader, double value) {
  // A NaN fails the first test, and the bound of 1e9 keeps the value within int before the cast.
  if (value != std::floor(value) || std::fabs(value) > 1e9) reader.Fail("not an integer");
  return static_cast<int>(value);
}

// A day of the calendar that the tables count in, 1900 to 2099 after the year rule; any other
// date would run the programs to a day that was not asked for.
CalendarDay ReadDay(TextReader& reader) {
  std::vector<double> values = reader.Reals(3);
  CalendarDay day;
  day.day = IntegerValue(reader, values[0]);
  day.month = IntegerValue(reader, values[1]);
  day.year = IntegerValue(reader, values[2]);
  // The checks use the full year, but the day keeps the year as written: 5 is checked as 2005 and
  // stays 5.
  const int year = RequestYear(day.year);
  if (year < 1900 || year > 2099) reader.Fail("the year is not one of 1900 to 2099");
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > DaysInMonth(day.month, year))
    reader.Fail("no such date");
  return day;
}

std::string ReadName(TextReader& reader) {
  if (reader.AtEnd()) return {};
  std::string name = reader.NextFields().Text(12);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

double SexagesimalAngle::Value() const {
  double value = whole + (minutes + seconds / 60.0) / 60.0;
  return sign == '-' ? -value : value;
}

SexagesimalAngle SexagesimalAngle::Split(double value) {
  SexagesimalAngle angle;
  angle.sign = value < 0 ? '-' : '+';
  double v = std::fabs(value);
  angle.whole = static_cast<int>(v);
  v = (v - angle.whole) * 60.0;
  angle.minutes = static_cast<int>(v);
  angle.seconds = (v - angle.minutes) * 60.0;
  // Seconds are written with three decimals, where 59.9996 would show as 60.000. Example:
  // 10.99999999 splits into 10, 59 and about 59.99996; the seconds become 0, the minutes 60, and
  // the second carry makes it 11, 0, 0.
  if (angle.seconds > 59.999) {
    angle.seconds = 0.0;
    angle.minutes += 1;
  }
  if (angle.minutes > 59) {
    angle.minutes -= 60;
    angle.whole += 1;
  }
  return angle;
}

std::string EphemerisRequest::StationField() const {
  std::string field = "  " + station_name;
  field.resize(14, ' ');
  return field;
}

double EphemerisRequest::LatitudeRadians() const {
  return latitude.Value() * kRadiansPerDegree;
}

double EphemerisRequest::LongitudeRadians() const {
  // Longitude counts east from 0 to 24 hours, so a sign left in the parts is ignored. At 15
  // degrees an hour, 2 h 30 min gives 37.5 degrees.
  SexagesimalAngle unsigned_hours = longitude;
  unsigned_hours.sign = '+';
  return unsigned_hours.Value() * 15.0 * kRadiansPerDegree;
}

int RequestYear(int year) {
  if (year < 10) return 2000 + year;
  if (year < 100) return 1900 + year;
  return year;
}

std::string FormatEphemerisRequest(const EphemerisRequest& r) {
  TextWriter out;
  out.Line(FormatInt(r.station_number, 4) + "  " + r.station_name);
  // The sign has a column of its own, so that a latitude between 0 and -1 degree, whose whole part
  // is 0, keeps it.
  out.Line(FormatFixed(r.x, 16, 3) + std::string(1, r.latitude.sign == '-' ? '-' : '+') +
           FormatInt(r.latitude.whole, 4) + FormatInt(r.latitude.minutes, 5) +
           FormatFixed(r.latitude.seconds, 10, 3));
  out.Line(FormatFixed(r.y, 16, 3) + FormatInt(r.longitude.whole, 5) +
           FormatInt(r.longitude.minutes, 5) + FormatFixed(r.longitude.seconds, 10, 3));
  out.Line(FormatFixed(r.z, 16, 3) + FormatFixed(r.height, 16, 3));
  out.Line(DayText(r.start));
  out.Line(DayText(r.end));
  out.Line(FormatInt(r.step_seconds, 10));
  out.Line(FormatInt(r.minimum_altitude, 10));
  out.Line(std::string(1, r.condition));
  out.Line(r.build_switch != 0 ? "1" : "0");
  out.Line(FormatText(r.pointing_name, 12));
  out.Line(FormatText(r.protocol_name, 12));
  out.Line(FormatText(r.ephemeris_name, 12));
  return out.Bytes();
}

EphemerisRequest ParseEphemerisRequest(const TextFile& file) {
  TextReader reader(file);
  EphemerisRequest r;
  {
    FieldReader line = reader.NextFields();
    r.station_number = static_cast<int>(line.Int(4));
    std::string rest(line.Rest());
    r.station_name = rest.size() > 2 ? rest.substr(2) : std::string();
  }
  {
    FieldReader line = reader.NextFields();
    r.x = line.Real(16, 3);
    r.latitude.sign = line.Text(1)[0];
    r.latitude.whole = static_cast<int>(line.Int(4));
    r.latitude.minutes = static_cast<int>(line.Int(5));
    r.latitude.seconds = line.Real(10, 3);
  }
  {
    FieldReader line = reader.NextFields();
    r.y = line.Real(16, 3);
    r.longitude.sign = '+';
    r.longitude.whole = static_cast<int>(line.Int(5));
    r.longitude.minutes = static_cast<int>(line.Int(5));
    r.longitude.seconds = line.Real(10, 3);
  }
  {
    FieldReader line = reader.NextFields();
    r.z = line.Real(16, 3);
    r.height = line.Real(16, 3);
  }
  r.start = ReadDay(reader);
  r.end = ReadDay(reader);
  // Read as a real and then tested, so that a value with a fraction is refused and not cut.
  r.step_seconds = IntegerValue(reader, reader.Real());
  if (r.step_seconds <= 0) reader.Fail("output step must be positive");
  r.minimum_altitude = IntegerValue(reader, reader.Real());
  // Text pads a short line with blanks, so index 0 exists even on an empty line, and the check
  // below refuses the blank.
  r.condition = reader.NextFields().Text(1)[0];
  if (r.condition != 'N' && r.condition != 'D') reader.Fail("visibility condition is not N or D");
  r.build_switch = static_cast<int>(reader.NextFields().Int(1));
  if (r.build_switch != 0 && r.build_switch != 1) reader.Fail("build switch is not 0 or 1");
  r.pointing_name = ReadName(reader);
  r.protocol_name = ReadName(reader);
  r.ephemeris_name = ReadName(reader);
  return r;
}

EphemerisRequest ReadEphemerisRequest() {
  return ParseEphemerisRequest(ReadTextFile(kEphemerisRequestName));
}

void WriteEphemerisRequest(const EphemerisRequest& request) {
  ReplaceFile(kEphemerisRequestName, FormatEphemerisRequest(request));
}

}  // namespace zelmor
