#pragma once
// Dates, sidereal angle, geodetic station coordinates and sexagesimal parts, as the driver's
// dialogues use them. Dates are Modified Julian Dates in days; the time scale is the caller's.

#include <string>

namespace zelmor::driver {

/// The MJD of 0 h of a calendar date. A year below 50 is 20xx, another year below 100 19xx.
/// Valid from 1 March 1900 to 28 February 2100 (no century rule): MJD 15079 to 88127.
inline constexpr double kFirstCalendarMjd = 15079.0, kLastCalendarMjd = 88127.0;
double CalendarToMjd(int day, int month, int year);

/// Whether the calendar has the date (years as `CalendarToMjd` takes them), within the range of
/// `CalendarToMjd`, and the day the time: hours 0-23, minutes 0-59, seconds from 0 to below 61 (a
/// leap second).
bool IsCalendarDate(int day, int month, int year);
bool IsTimeOfDay(int hour, int minute, double seconds);

/// The MJD of a date and a time of day.
double CalendarToMjd(int day, int month, int year, int hour, int minute, double seconds);

struct CalendarDate {
  int day = 0, month = 0, year = 0;
  double seconds = 0.0;  ///< of the day
};
/// The calendar date of an MJD and the seconds since its 0 h (same range as `CalendarToMjd`).
CalendarDate MjdToDate(double mjd);

/// The angle whose tangent is sn / cs, in the half-plane of the sign of cs: radians in
/// (-pi/2, 3 pi/2); pi/2 or -pi/2 when cs is 0.
double AngleFromSinCos(double sn, double cs);

/// Geodetic latitude and east longitude (degrees, longitude in [0, 360)) and height above the
/// ellipsoid a = 6378144.11 m, f = 1/298.257 of geocentric Earth-fixed X, Y, Z. Coordinates whose
/// distance from the axis is below 10000 are taken as km, others as m; the height comes in the
/// same unit. Four passes; the axis itself is outside the domain.
struct Geodetic {
  double latitude = 0.0, longitude = 0.0, height = 0.0;
};
Geodetic CartesianToGeodetic(double x, double y, double z);

/// Sexagesimal parts of a value: sign "+" or "-", whole units, minutes, seconds; seconds above
/// 59.999 carry into the minutes and minutes above 59 into the units.
struct Sexagesimal {
  std::string sign = "+";
  int units = 0, minutes = 0;
  double seconds = 0.0;
};
Sexagesimal RadiansToSignedDms(double radians);
Sexagesimal RadiansToSignedHms(double radians);
/// Hours, minutes and seconds of a number of seconds (the sign is not shown).
Sexagesimal SecondsToHms(double seconds);

}  // namespace zelmor::driver
