/*
 * Converts calendar dates to Modified Julian Dates and back, Earth-fixed coordinates to latitude,
 * longitude and height, and angles or seconds to sexagesimal parts. No state is kept between
 * calls. CalendarToMjd does not call the date checks, so typed values have to pass IsCalendarDate
 * and IsTimeOfDay first. The sexagesimal converters share Split, which cuts the value into parts
 * and carries.
 */
#include "driver/astro.h"

#include <cmath>

#include "common/time.h"
#include "ephemlib/calendar.h"

namespace zelmor::driver {
namespace {

double Frac(double x) {
  return x - std::trunc(x);
}

Sexagesimal Split(double v) {
  Sexagesimal out;
  out.units = static_cast<int>(std::trunc(v));
  v = Frac(v) * 60.0;
  out.minutes = static_cast<int>(std::trunc(v));
  out.seconds = Frac(v) * 60.0;
  if (out.seconds > 59.999) {
    out.seconds = 0.0;
    ++out.minutes;
  }
  if (out.minutes > 59) {
    out.minutes -= 60;
    ++out.units;
  }
  return out;
}

}  // namespace

double CalendarToMjd(int day, int month, int year) {
  if (year < 50) year += 2000;
  if (year < 100) year += 1900;
  return ephemlib::DateToMjd(day, month, year);
}

bool IsCalendarDate(int day, int month, int year) {
  // The month is tested here because DaysInMonth uses it as an array index.
  if (year < 0 || month < 1 || month > 12 || day < 1) return false;
  if (year < 50) year += 2000;
  if (year < 100) year += 1900;
  if (day > DaysInMonth(month, year)) return false;
  // The dates that the day count and its inverse serve.
  const long ordinal = year * 10000L + month * 100L + day;
  return ordinal >= 19000301L && ordinal <= 21000228L;
}

bool IsTimeOfDay(int hour, int minute, double seconds) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && seconds >= 0.0 && seconds < 61.0;
}

double CalendarToMjd(int day, int month, int year, int hour, int minute, double seconds) {
  return CalendarToMjd(day, month, year) + (hour + (minute + seconds / 60.0) / 60.0) / 24.0;
}

CalendarDate MjdToDate(double mjd) {
  CalendarDate out;
  out.seconds = Frac(mjd) * kSecondsPerDay;
  // n = 1 is 1 March 1900, so the leap day ends each four-year cycle. Dividing by 1461.01 keeps n
  // = 1461 in cycle 0, where r = 1461 is 29 February 1904.
  const long n = static_cast<long>(std::trunc(mjd)) - 15078;
  const long q = static_cast<long>(std::trunc(n / 1461.01));
  const long r = n - 1461 * q;
  const long y = static_cast<long>(std::trunc(r / 365.25));
  out.year = static_cast<int>(1900 + 4 * q + y);
  if (r == 1461) {
    out.month = 2;
    out.day = 29;
    return out;
  }
  const long d = r - 365 * y;
  // d counts from 1 March, so January and February come out as months 13 and 14: d = 307 gives
  // month 13, day 1, which turns into 1 January of the next year.
  int month = static_cast<int>(std::trunc((d - 0.5) / 30.6)) + 3;
  out.day = static_cast<int>(d - static_cast<long>(std::trunc(30.6 * month - 91.3)));
  if (month > 12) {
    month -= 12;
    ++out.year;
  }
  out.month = month;
  return out;
}

double AngleFromSinCos(double sn, double cs) {
  if (cs != 0.0) {
    const double a = std::atan(sn / cs);
    return cs < 0.0 ? a + kPi : a;
  }
  return sn > 0.0 ? kPi / 2.0 : -kPi / 2.0;
}

Geodetic CartesianToGeodetic(double x, double y, double z) {
  constexpr double kAxisMetres = 6378144.11, f = 1.0 / 298.257;
  const double e2 = 2.0 * f - f * f;
  const double p = std::sqrt(x * x + y * y);
  const double a = p < 10000.0 ? kAxisMetres * 0.001 : kAxisMetres;
  // eta is the height divided by n, the radius of curvature at this latitude; it starts at 0, and
  // each pass refines the latitude and eta from each other.
  double eta = 0.0, sn = 0.0, cs = 1.0, n = a;
  for (int pass = 0; pass < 4; ++pass) {
    const double aa = (1.0 + eta) * z;
    const double bb = (1.0 - e2 + eta) * p;
    const double r = std::sqrt(aa * aa + bb * bb);
    sn = aa / r;
    cs = bb / r;
    n = a / std::sqrt(1.0 - e2 * sn * sn);
    eta = p / (n * cs) - 1.0;
  }
  Geodetic out;
  out.latitude = AngleFromSinCos(sn, cs) * kDegreesPerRadian;
  out.longitude = AngleFromSinCos(y / p, x / p) * kDegreesPerRadian;
  if (out.longitude < 0.0) out.longitude += 360.0;
  out.height = eta * n;
  return out;
}

Sexagesimal RadiansToSignedDms(double x) {
  Sexagesimal out = Split(std::fabs(x) * kDegreesPerRadian);
  out.sign = x < 0.0 ? "-" : "+";
  return out;
}

Sexagesimal RadiansToSignedHms(double x) {
  Sexagesimal out = Split(std::fabs(x) * kDegreesPerRadian / 15.0);
  out.sign = x < 0.0 ? "-" : "+";
  return out;
}

Sexagesimal SecondsToHms(double seconds) {
  return Split(seconds / 3600.0);
}

}  // namespace zelmor::driver
