#pragma once
// Calendar dates and the sexagesimal parts of angles, as the tables print them. The rules hold
// from 1 March 1900 to 28 February 2100.
namespace zelmor::ephemlib {

/// MJD of 0 h of a calendar day (four-digit year).
double DateToMjd(int day, int month, int year);

/// A moment split into its calendar date and time of day.
struct CalendarTime {
  int day, month, year;
  int hour, minute, second;
  double seconds;  ///< the seconds with their fraction
};

/// The calendar date and time of `mjd`. 2e-7 day (about 0.02 s) is added first, so that a time
/// a hair before a whole second shows that second.
CalendarTime MjdToCalendar(double mjd);

/// Hours, minutes and seconds of an angle.
struct TimeParts {
  int hours, minutes, second;
  double seconds;
};

/// The angle (degrees) as a time of 0..24 h.
TimeParts HoursMinutesSeconds(double degrees);

/// Sign, degrees, minutes and seconds of an angle.
struct AngleParts {
  char sign;  ///< '+' or '-'
  int degrees, minutes, second;
  double seconds;
};

AngleParts SignedDegreesMinutesSeconds(double degrees);

}  // namespace zelmor::ephemlib
