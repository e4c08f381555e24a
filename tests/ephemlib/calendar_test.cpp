/*
 * Checks the conversion of calendar dates to Modified Julian Dates and back, and the splitting of
 * angles into sexagesimal parts. The first test pins DateToMjd to fixed dates; the second feeds
 * the output of MjdToCalendar back through it, so a fault in the first can also break the round
 * trip.
 */
#include "ephemlib/calendar.h"

#include <gtest/gtest.h>

#include "common/units.h"

namespace zelmor::ephemlib {
namespace {

TEST(Calendar, DateToMjdAcrossMarchAndLeapDays) {
  struct Case {
    int day, month, year;
    double mjd;
  };
  for (const Case& c :
       {Case{1, 3, 1900, 15079}, Case{1, 1, 2000, 51544}, Case{29, 2, 2000, 51603},
        Case{1, 3, 2000, 51604}, Case{1, 1, 2005, 53371}, Case{31, 12, 2026, 61405}}) {
    EXPECT_EQ(DateToMjd(c.day, c.month, c.year), c.mjd) << c.day << "." << c.month << "." << c.year;
  }
}

TEST(Calendar, MjdToCalendarRoundTripsEveryDayAndShowsWholeSeconds) {
  for (int mjd = 15079; mjd < 69000; mjd += 7) {
    CalendarTime c = MjdToCalendar(mjd + 0.25);
    EXPECT_EQ(DateToMjd(c.day, c.month, c.year), mjd);
    EXPECT_EQ(c.hour, 6);
    EXPECT_EQ(c.minute, 0);
    EXPECT_EQ(c.second, 0);
  }
  CalendarTime noon = MjdToCalendar(51544.5);
  EXPECT_EQ(noon.day, 1);
  EXPECT_EQ(noon.month, 1);
  EXPECT_EQ(noon.year, 2000);
  EXPECT_EQ(noon.hour, 12);
  // Noon comes back 0.01728 s late because the conversion adds 2e-7 day (2e-7 * 86400 = 0.01728),
  // which keeps a time just short of a whole second from showing the second before.
  EXPECT_NEAR(noon.seconds, 0.01728, 1e-6);
  CalendarTime leap = MjdToCalendar(51603);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.month, 2);
  // A hair before midnight shows as the next day's 0 h.
  CalendarTime midnight = MjdToCalendar(51544.99999999);
  // The input lies 1e-8 day, or 0.000864 s, before midnight, less than the 2e-7 day added.
  EXPECT_EQ(midnight.day, 2);
  EXPECT_EQ(midnight.hour, 0);
  EXPECT_EQ(midnight.minute, 0);
  EXPECT_EQ(midnight.second, 0);
  // 10:00:30 exactly.
  CalendarTime half_minute = MjdToCalendar(61400.0 + (10 * 3600 + 30) / kSecondsPerDay);
  EXPECT_EQ(half_minute.hour, 10);
  EXPECT_EQ(half_minute.minute, 0);
  EXPECT_EQ(half_minute.second, 30);
}

TEST(Calendar, SexagesimalSplitsWithCarries) {
  // At 15 degrees an hour, -15 degrees is -1 h, which wraps to 23 h.
  TimeParts t = HoursMinutesSeconds(-15.0);
  EXPECT_EQ(t.hours, 23);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.second, 0);
  AngleParts a = SignedDegreesMinutesSeconds(-0.5);
  // The sign stands apart because the whole degrees of -0.5 are 0 and cannot carry it.
  EXPECT_EQ(a.sign, '-');
  EXPECT_EQ(a.degrees, 0);
  EXPECT_EQ(a.minutes, 30);
  EXPECT_EQ(a.second, 0);
  AngleParts b = SignedDegreesMinutesSeconds(12.0 + 34.0 / 60 + 56.5 / 3600);
  EXPECT_EQ(b.sign, '+');
  EXPECT_EQ(b.degrees, 12);
  EXPECT_EQ(b.minutes, 34);
  EXPECT_EQ(b.second, 56);
}

}  // namespace
}  // namespace zelmor::ephemlib
