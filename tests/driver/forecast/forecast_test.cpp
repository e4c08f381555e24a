// The forecast's astronomy and chart: Sun, shadow, culmination search, chart geometry and the
// listing lines, on a Keplerian orbit where the answers are known.

#include <gtest/gtest.h>

#include <cmath>

#include "common/time.h"
#include "common/units.h"
#include "driver/astro.h"
#include "driver/forecast/forecast_astronomy.h"
#include "driver/forecast/forecast_chart.h"

namespace zelmor::driver {
namespace {

// A circular orbit of radius a (km) and inclination i, written as the theory's parameter vector
// with every second-order coefficient zero, so that the position routine is Keplerian.
ForecastTheory CircularOrbit(double a, double inclination_degrees, double revolutions_a_day) {
  ForecastTheory t;
  t.name = "            test sat";
  double i = inclination_degrees * kPi / 180.0;
  t.p[parameter::kAxis] = a;
  t.p[parameter::kSinInclination] = std::sin(i);
  t.p[parameter::kCosInclination] = std::cos(i);
  t.p[parameter::kMeanAnomalyRate] = revolutions_a_day * kTwoPi / kSecondsPerDay;
  t.epoch = 61160.0;
  t.g0 = kPi / 2.0;
  t.h0 = -kPi / 2.0;
  return t;
}

// A station on the equator at longitude 30 degrees east, on the sphere of 6378.14 km.
ForecastSky EquatorialSky(const ForecastTheory& theory) {
  double r = 6378140.0;
  return ForecastSky(theory, r * std::cos(kPi / 6), r * std::sin(kPi / 6), 0.0);
}

TEST(ForecastAstronomy, SunDirection) {
  Vector3 sun = ForecastSunDirection(41000.0);
  double lambda = (239.809655 - 272.501771) * kPi / 180 + 0.0335 * std::sin(44.863949 * kPi / 180) +
                  0.00035 * std::sin(89.727898 * kPi / 180);
  EXPECT_NEAR(std::atan2(sun.y / std::cos(kForecastObliquity), sun.x), lambda, 1e-12);
  EXPECT_NEAR(lambda, -0.5466, 1e-4);
  // The Sun's longitude at J2000.0 is 280.46 degrees (the astronomical almanac).
  Vector3 j2000 = ForecastSunDirection(51544.5);
  double longitude = std::atan2(j2000.y / std::cos(kForecastObliquity), j2000.x) * 180 / kPi + 360;
  EXPECT_NEAR(longitude, 280.46, 0.6);
}

TEST(ForecastAstronomy, TheImprovedSetComesWithItsOwnRates) {
  TheoryDataFile file;
  file.name = "            test sat";
  file.parameters[parameter::kMeanAnomalyRate] = 1e-3;
  file.elements.epoch_mjd = 61000.0;
  ImprovedSet improved;
  improved.parameters[parameter::kMeanAnomalyRate] = 2e-3;
  improved.elements.epoch_mjd = 61001.0;
  improved.elements.mean_anomaly = 0.5;
  file.improved = improved;
  ForecastTheory t = ForecastTheory::From(file);
  EXPECT_DOUBLE_EQ(t.p[parameter::kMeanAnomalyRate], 2e-3);
  EXPECT_DOUBLE_EQ(t.epoch, 61001.0);
  EXPECT_DOUBLE_EQ(t.l0, 0.5);
  file.improved.reset();
  EXPECT_DOUBLE_EQ(ForecastTheory::From(file).p[parameter::kMeanAnomalyRate], 1e-3);
}

TEST(ForecastAstronomy, ShadowIsACylinderBehindTheEarth) {
  Vector3 sun{1.0, 0.0, 0.0};
  EXPECT_TRUE(InEarthShadow({-7000.0, 0.0, 0.0}, sun));
  EXPECT_TRUE(InEarthShadow({-42000.0, 6000.0, 0.0}, sun));
  EXPECT_FALSE(InEarthShadow({-7000.0, 6500.0, 0.0}, sun));
  EXPECT_FALSE(InEarthShadow({10.0, 0.0, 0.0}, sun));  // on the sunward side, however close
}

TEST(ForecastAstronomy, CulminationIsTheHighestMinuteOfThePass) {
  ForecastSky sky = EquatorialSky(CircularOrbit(7000.0, 10.0, 14.0));
  Culmination c = sky.FindCulmination(61160.0, 61161.0);
  ASSERT_GT(c.elevation, 0.0);
  // Brute force in steps of 10 s around it: nothing higher by more than a minute's change.
  double best = -90.0, best_t = 0.0;
  for (int step = -172; step <= 172; ++step) {
    double t = c.mjd + step * 10.0 / kSecondsPerDay;
    if (sky.Elevation(t) > best) {
      best = sky.Elevation(t);
      best_t = t;
    }
  }
  EXPECT_NEAR(c.mjd, best_t, 1.5 / 1440.0);
  EXPECT_NEAR(c.elevation, best, 1.0);
  // Started after the culmination while still above the horizon: the start is reported.
  double after = c.mjd + 2.0 / 1440.0;
  ASSERT_GT(sky.Elevation(after), 0.0);
  Culmination descending = sky.FindCulmination(after, 61161.0);
  EXPECT_NEAR(descending.mjd, after, 1e-9);
  // A polar station never sees an equatorial orbit of 7000 km: the search runs to the end.
  ForecastSky polar(CircularOrbit(7000.0, 0.1, 14.0), 0.0, 1.0, 6356752.0);
  Culmination none = polar.FindCulmination(61160.0, 61160.5);
  EXPECT_GE(none.mjd, 61160.5);
  EXPECT_LE(none.elevation, 0.0);
}

// After a culmination the search goes on from where the satellite has set, or, for one that
// never sets, from where it climbs again: one culmination a pass either way.
TEST(ForecastAstronomy, TheSearchGoesOnAfterTheDescent) {
  ForecastSky leo = EquatorialSky(CircularOrbit(7000.0, 10.0, 14.0));
  Culmination first = leo.FindCulmination(61160.0, 61161.0);
  ASSERT_GT(first.elevation, 0.0);
  double set = leo.EndOfDescent(first.mjd, 61161.0);
  EXPECT_LE(leo.Elevation(set), 0.0);
  EXPECT_GT(leo.Elevation(set - 1.0 / 1440), 0.0);
  EXPECT_GT(leo.FindCulmination(set, 61161.0).mjd - first.mjd, 0.04);
  // A satellite of one revolution a sidereal day on an inclined orbit stays up over the equator
  // and culminates twice a day, as it crosses the equator.
  const ForecastTheory geo = CircularOrbit(42164.0, 20.0, 1.0027379);
  const Vector3 p = geo.PositionAt(61160.0);
  const double under = std::atan2(p.y, p.x) - GreenwichSiderealAngle(61160.0);
  ForecastSky high(geo, 6378140.0 * std::cos(under), 6378140.0 * std::sin(under), 0.0);
  double t = 61160.0;
  std::vector<double> tops;
  while (t < 61163.0) {
    Culmination c = high.FindCulmination(t, 61163.0);
    if (c.mjd >= 61163.0) break;
    ASSERT_GT(c.elevation, 0.0);
    tops.push_back(c.mjd);
    t = high.EndOfDescent(c.mjd, 61163.0);
    EXPECT_GT(high.Elevation(t), 0.0);
  }
  ASSERT_GE(tops.size(), 5u);
  for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], 0.5, 0.05);
}

TEST(ForecastAstronomy, PassLengthAbove10) {
  ForecastSky sky = EquatorialSky(CircularOrbit(7000.0, 10.0, 14.0));
  Culmination c = sky.FindCulmination(61160.0, 61161.0);
  double length = sky.PassLengthAbove10(c.mjd);
  if (c.elevation < 10.0) {
    EXPECT_EQ(length, 0.0);
  } else {
    EXPECT_GT(length, 60.0);
    EXPECT_LT(length, 4000.0);
  }
  // A culmination below 10 degrees has no time above them.
  ForecastSky low(CircularOrbit(7000.0, 10.0, 14.0), 6378140.0 * std::cos(kPi / 6),
                  6378140.0 * std::sin(kPi / 6), 0.0);
  for (int step = 0; step < 1000; ++step) {
    double t = 61160.0 + step * 0.001;
    double e = low.Elevation(t);
    if (e > 0.0 && e < 5.0) {
      EXPECT_EQ(low.PassLengthAbove10(t), 0.0);
      break;
    }
  }
}

TEST(ForecastChart, LayoutOfTheVgaScreen) {
  ChartLayout l = ChartLayout::For(639, 479, 8, 8);
  EXPECT_EQ(l.left, 37);
  EXPECT_EQ(l.right, 610);
  EXPECT_EQ(l.ppd, 3);
  EXPECT_EQ(l.bottom, 379);
  EXPECT_EQ(l.pph, 14);
  EXPECT_EQ(l.top, 43);
  // Local noon at 30 degrees east is 10 h universal time, at the bottom of the hour axis.
  double start = ChartStartFor(61160.7, 30.0);
  EXPECT_NEAR(start, 61160.0 + 10.0 / 24.0, 1e-12);
  EXPECT_EQ(HourRow(l, start, 30.0), l.bottom);
  EXPECT_EQ(HourRow(l, start + 0.5, 30.0), l.bottom - 12 * l.pph);
}

TEST(ForecastChart, ChartCoversItsDaysAndLabelsTheHours) {
  ForecastSetting setting{EquatorialSky(CircularOrbit(7000.0, 10.0, 14.0)), 30.0, "Station     "};
  platform::Canvas canvas;
  double start = ChartStartFor(61160.0, 30.0);
  ChartResult result = DrawForecastChart(canvas, setting, start);
  EXPECT_NEAR(result.end, start + 190.0, 1e-9);
  ChartLayout l = ChartLayout::For(639, 479, 8, 8);
  std::vector<std::string> hour_labels;
  for (const auto& text : canvas.Texts()) {
    if (text.x == l.left - 24) hour_labels.push_back(text.text);
  }
  ASSERT_EQ(hour_labels.size(), 25u);
  EXPECT_EQ(hour_labels[0], "10");
  EXPECT_EQ(hour_labels[12], "22");
  // The night is shaded: local midnight of a day column is black, local noon light blue.
  int x = l.left + 50 * l.ppd + 1;
  EXPECT_EQ(canvas.PixelAt(x, l.bottom - 12 * l.pph), 0);
  EXPECT_EQ(canvas.PixelAt(x, l.bottom - 3), 9);
  // The low orbit passes overhead every revolution: its culminations fill the listing at night.
  EXPECT_GT(result.listing.size(), 100u);
  EXPECT_TRUE(result.buttons.key.right > result.buttons.key.left);
}

TEST(ForecastChart, ListingLineShowsWholeMinutes) {
  // A slow orbit with long passes: a pass of more than an hour gives its minutes whole.
  ForecastTheory slow = CircularOrbit(26000.0, 10.0, 2.0);
  ForecastSetting setting{EquatorialSky(slow), 30.0, "Station"};
  for (double t = 61160.0; t < 61170.0;) {
    Culmination c = setting.sky.FindCulmination(t, 61170.0);
    if (c.elevation > 10.0) {
      if (auto line = CulminationLine(setting, c.mjd, c.elevation, false)) {
        double length = setting.sky.PassLengthAbove10(c.mjd);
        ASSERT_EQ(line->size(), 74u);
        int minutes = std::stoi(line->substr(line->size() - 10, 6));
        int seconds = std::stoi(line->substr(line->size() - 3, 2));
        EXPECT_LE(seconds, 59) << *line;
        EXPECT_NEAR(minutes * 60 + seconds, length, 0.5) << *line;
        EXPECT_GE(minutes, 60);
        return;
      }
    }
    t = c.mjd + 0.02;
  }
  FAIL() << "no listed culmination";
}

// The clock of a listing line is the moment rounded to the second: a moment half a second or
// less before a full minute carries into the minute, the hour, the day and the year. The dates
// are those of the calendar for MJD 61160 (30 April 2026) and 61405 (31 December 2026); at 30
// degrees east these are night hours.
TEST(ForecastChart, ListingClockCarriesItsSeconds) {
  ForecastSetting setting{EquatorialSky(CircularOrbit(7000.0, 10.0, 14.0)), 30.0, "Station"};
  struct Case {
    double mjd;
    const char* expected;  // columns 1-23: date and clock
  };
  const Case cases[] = {
      {61160.0 + (20 * 3600 + 28 * 60 + 59.7) / 86400.0, "   30. 4.2026  20 29  0"},
      {61160.0 + (20 * 3600 + 28 * 60 + 59.4) / 86400.0, "   30. 4.2026  20 28 59"},
      {61160.0 + (21 * 3600 + 59 * 60 + 59.6) / 86400.0, "   30. 4.2026  22  0  0"},
      {61160.0 + 86399.6 / 86400.0, "    1. 5.2026   0  0  0"},
      {61405.0 + 86399.8 / 86400.0, "    1. 1.2027   0  0  0"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> line = CulminationLine(setting, c.mjd, 45.0, false);
    ASSERT_TRUE(line) << c.expected;
    EXPECT_EQ(line->substr(0, 23), c.expected);
  }
}

}  // namespace
}  // namespace zelmor::driver
