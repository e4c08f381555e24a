/*
 * Turns calendar dates into MJD and back by counting days in years that begin on 1 March, and cuts
 * angles into printed fields. With February last, the leap day ends the year and one linear
 * formula gives the days before each month. Both directions share the offset 15078, which makes 1
 * March 1900 day 1.
 */
#include "ephemlib/calendar.h"

#include <cmath>

namespace zelmor::ephemlib {

double DateToMjd(int day, int month, int year) {
  long y = year - 1900, m = month - 3;
  // January and February become months 10 and 11 of the year before: 1 January 2000 gives m = 10,
  // y = 99 and 36135 + 1 + 306 + 24 + 15078 = 51544.
  if (m < 0) {
    m += 12;
    y -= 1;
  }
  const long leap_days = y / 4;  // truncated toward zero, as the day count is defined
  return 365.0 * y +
         static_cast<double>(day + std::lround(std::trunc(30.6 * m + 0.5)) + leap_days) + 15078.0;
}

CalendarTime MjdToCalendar(double mjd) {
  const double t = mjd + 2e-7;
  const double f = std::fmod(t, 1.0);
  double whole = t - f;
  CalendarTime c{};
  const double hours = 24.0 * f;
  c.hour = static_cast<int>(hours + 1e-12);
  const double minutes = 60.0 * std::fmod(hours, 1.0);
  c.minute = static_cast<int>(minutes + 1e-12);
  c.seconds = 60.0 * std::fmod(minutes, 1.0);
  c.second = static_cast<int>(c.seconds + 1e-12);
  if (c.second >= 60) {
    c.second -= 60;
    c.seconds -= 60.0;
    c.minute += 1;
  }
  if (c.minute >= 60) {
    c.minute -= 60;
    c.hour += 1;
  }
  if (c.hour >= 24) {
    c.hour -= 24;
    whole += 1.000000000001;  // a day and a hair, that the next day is not read as this one
  }
  const double d = whole - 15078.0;
  const long n = static_cast<long>(d + 1e-8);
  // A divisor slightly above 1461 keeps the last day of a four-year cycle inside it: n = 1461
  // gives q = 0 and r = 1461, the 29 February 1904 caught below.
  const long q = static_cast<long>(d / 1461.01 + 1e-8);
  const long r = n - 1461 * q;
  const long y4 = static_cast<long>(r / 365.25 + 1e-8);
  c.year = static_cast<int>(4 * q + y4 + 1900);
  if (r == 1461) {
    c.month = 2;
    c.day = 29;
    return c;
  }
  const long rd = r - 365 * y4;
  c.month = static_cast<int>(static_cast<long>((rd - 0.5) / 30.6 + 1e-8) + 3);
  c.day = static_cast<int>(rd - static_cast<long>(30.6 * c.month - 91.3 + 1e-8));
  if (c.month > 12) {
    c.month -= 12;
    c.year += 1;
  }
  return c;
}

namespace {

// Splits v >= 0 into whole, minutes and seconds with the carries of the printed fields.
void Split(double v, int& whole, int& minutes, int& second, double& seconds) {
  whole = static_cast<int>(v);
  minutes = static_cast<int>(60.0 * (v - whole));
  seconds = 60.0 * (60.0 * (v - whole) - minutes);
  second = static_cast<int>(seconds);
  if (second >= 60) {
    second -= 60;
    seconds -= 60.0;
    minutes += 1;
  }
  if (minutes >= 60) {
    minutes -= 60;
    whole += 1;
  }
}

}  // namespace

TimeParts HoursMinutesSeconds(double degrees) {
  double v = degrees / 15.0;
  // One turn is added, so -15 degrees gives 23 h.
  if (v < 0.0) v += 24.0;
  TimeParts t{};
  Split(v, t.hours, t.minutes, t.second, t.seconds);
  if (t.hours >= 24) t.hours -= 24;
  return t;
}

AngleParts SignedDegreesMinutesSeconds(double degrees) {
  AngleParts a{};
  // The sign is held apart because -0.5 degrees has 0 whole degrees.
  a.sign = degrees < 0.0 ? '-' : '+';
  Split(std::fabs(degrees), a.degrees, a.minutes, a.second, a.seconds);
  if (a.degrees >= 360) a.degrees -= 360;
  return a;
}

}  // namespace zelmor::ephemlib
