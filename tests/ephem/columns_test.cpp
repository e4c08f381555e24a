// The values of every column of the tables, each against the simulated truth orbit turned into
// that column with the textbook formulas written out here: the sidereal angle, a low-precision
// Sun, the conversion of horizon directions into hour angle and declination.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/ephemeris_request.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "common/time.h"
#include "common/units.h"
#include "ephem/run_inputs.h"
#include "ephem/topocentric_tables.h"
#include "ephemlib/approximation_file.h"
#include "ephemlib/calendar.h"
#include "work_dir.h"

namespace zelmor::ephem::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kRad = ephemlib::kRadiansPerDegree;
constexpr double kSecond = 1.0 / kSecondsPerDay;
constexpr double kAstronomicalUnit = 149597870.0;  // km
const char kOffsets[] = "TAI-UTC\r\n   41317.0   10.0\r\n   57754.0   37.0\r\n";

// --- The outside references -------------------------------------------------------------------

// Greenwich mean sidereal angle (radians, 0..2 pi) of a universal time (MJD), IAU 1982.
double Gmst(double mjd) {
  const double d = mjd - kJ2000, T = d / kDaysPerCentury;
  const double degrees =
      280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000;
  const double a = std::fmod(degrees, 360.0);
  return (a < 0 ? a + 360 : a) * kRad;
}

// Unit vector to the Sun, Earth-fixed, from the almanac's low-precision formulas (0.01 degree).
ephemlib::Vec3 SunEarthFixed(double mjd) {
  const double n = mjd - kJ2000;
  const double L = 280.460 + 0.9856474 * n, g = (357.528 + 0.9856003 * n) * kRad;
  const double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kRad;
  const double eps = (23.439 - 4e-7 * n) * kRad;
  const ephemlib::Vec3 q{std::cos(lambda), std::cos(eps) * std::sin(lambda),
                         std::sin(eps) * std::sin(lambda)};
  const double s = Gmst(mjd);
  return {q[0] * std::cos(s) + q[1] * std::sin(s), -q[0] * std::sin(s) + q[1] * std::cos(s), q[2]};
}

double Dot(const ephemlib::Vec3& a, const ephemlib::Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The Sun's altitude over the station's geocentric horizon, degrees.
double SunAltitude(double mjd, const GeodeticStation& station) {
  const ephemlib::Vec3 s = station.Cartesian();
  const double r = std::sqrt(Dot(s, s));
  return std::asin(Dot(SunEarthFixed(mjd), s) / r) / kRad;
}

// Hour angle (degrees, 0..360) and declination (degrees) of an azimuth and altitude.
struct HourAngleDeclination {
  double hour_angle, declination;
};
HourAngleDeclination ToEquator(double azimuth, double altitude, double latitude) {
  const double A = azimuth * kRad, h = altitude * kRad, phi = latitude * kRad;
  const double sd = std::sin(phi) * std::sin(h) + std::cos(phi) * std::cos(h) * std::cos(A);
  const double x = std::cos(phi) * std::sin(h) - std::sin(phi) * std::cos(h) * std::cos(A);
  const double y = -std::cos(h) * std::sin(A);
  double H = std::atan2(y, x) / kRad;
  if (H < 0) H += 360;
  return {H, std::asin(sd) / kRad};
}

// Angles of the tables printed as whole units: degrees, minutes, seconds.
double Sexagesimal(const std::string& sign, int d, int m, int s) {
  const double v = d + m / 60.0 + s / 3600.0;
  return sign == "-" ? -v : v;
}

double AngleDifference(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

// --- The fixture -------------------------------------------------------------------------------

class Columns : public WorkDir {
 protected:
  // The working directory of a request over the days [first, last] for the true orbit of `name`.
  void Prepare(const std::string& name, double first, double last, int step, char condition,
               int build_switch) {
    const std::optional<std::string> folder = SimulatedCase(name);
    ASSERT_TRUE(folder) << "the reference data of the simulated cases is absent";
    orbit_.emplace(*folder);
    Write("Delta_TA.PGM", kOffsets);
    Write("SatNumF.in", "   0\r\n9003\r\n");
    TheoryDataFile data;
    data.name = "SIMULATED";
    data.magnitude = magnitude_;
    data.parameters[parameter::kEccentricity] = 0.014;
    data.parameters[parameter::kSinInclination] = std::sin(53 * kRad);
    data.parameters[parameter::kCosInclination] = std::cos(53 * kRad);
    data.elements.epoch_mjd = 61400;
    data.elements.mean_motion = mean_motion_;
    WriteTheoryDataFile("9003", data);
    const TimeOffsetTable offsets({{41317, 10}, {57754, 37}});
    auto altitude = [&](double t) { return LookAngles(orbit_->EarthFixed(t), station_).altitude; };
    std::vector<std::pair<double, double>> spans;
    for (auto [rise, set] : BruteForcePasses(altitude, first - 0.2, last + 0.2, -1.7, 10.0))
      spans.push_back({rise, set});
    ephemlib::WriteApproximationFile("SApp9003.xyz",
                                     TrueApproximation(*orbit_, offsets, spans, station_));
    WriteEphemerisRequest(Request(station_, first, last, step, 10, condition, build_switch));
  }

  void RunTables() {
    ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
    ASSERT_EQ(Run("Zelmor10"), 0) << Read("programs.log");
  }

  // The apparent direction of the truth at t: altitude with the refraction, azimuth, range.
  Direction Apparent(double t) const {
    Direction d = LookAngles(orbit_->EarthFixed(t), station_);
    d.altitude += ephemlib::RefractionAtAltitude({}, d.altitude * kRad) / kRad;
    return d;
  }

  // The unit vector of the apparent direction at t in the equatorial system whose x axis points
  // to the local meridian at `origin`: x, y from the right ascension counted from there.
  ephemlib::Vec3 LocalEquatorial(double t, double origin) const {
    const Direction d = Apparent(t);
    const HourAngleDeclination e = ToEquator(d.azimuth, d.altitude, station_.latitude);
    // The meridian turns with the sidereal angle: a right ascension is the local sidereal angle
    // less the hour angle.
    const double ra = (Gmst(t) - Gmst(origin)) / kRad - e.hour_angle;
    return {std::cos(e.declination * kRad) * std::cos(ra * kRad),
            std::cos(e.declination * kRad) * std::sin(ra * kRad), std::sin(e.declination * kRad)};
  }

  // The local sidereal angle, degrees.
  double LocalSidereal(double t) const { return Gmst(t) / kRad + station_.longitude; }

  // Cosine of the phase angle at the satellite, between the station and the Sun.
  double PhaseCosine(double t) const {
    const ephemlib::Vec3 p = orbit_->EarthFixed(t), s = station_.Cartesian(),
                         sun = SunEarthFixed(t);
    ephemlib::Vec3 a, b;
    for (int k = 0; k < 3; ++k) {
      a[k] = s[k] / 1000 - p[k];
      b[k] = kAstronomicalUnit * sun[k] - p[k];
    }
    return Dot(a, b) / std::sqrt(Dot(a, a) * Dot(b, b));
  }

  // The round trip (seconds) of light fired from the station at t: up to the satellite where it
  // is when the light meets it, and back to where the station is when the light returns; both
  // legs solved in the non-rotating frame.
  double RoundTrip(double t) const {
    auto inertial = [](const ephemlib::Vec3& e, double mjd) {
      const double s = Gmst(mjd);
      return ephemlib::Vec3{e[0] * std::cos(s) - e[1] * std::sin(s),
                            e[0] * std::sin(s) + e[1] * std::cos(s), e[2]};
    };
    const ephemlib::Vec3 ground = station_.Cartesian();
    const ephemlib::Vec3 st{ground[0] / 1000, ground[1] / 1000, ground[2] / 1000};
    auto distance = [](const ephemlib::Vec3& a, const ephemlib::Vec3& b) {
      return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                       (a[2] - b[2]) * (a[2] - b[2]));
    };
    const ephemlib::Vec3 fired = inertial(st, t);
    double up = 0, down = 0;
    ephemlib::Vec3 met{};
    for (int k = 0; k < 6; ++k) {
      met = inertial(orbit_->EarthFixed(t + up * kSecond), t + up * kSecond);
      up = distance(met, fired) / ephemlib::kSpeedOfLight;
    }
    for (int k = 0; k < 6; ++k) {
      const double back = t + (up + down) * kSecond;
      down = distance(inertial(st, back), met) / ephemlib::kSpeedOfLight;
    }
    return up + down;
  }

  // Whether the satellite is in the Earth's cylindrical shadow (radius 6370 km), and how far
  // from its edge (km).
  std::pair<bool, double> Shadow(double t) const {
    const ephemlib::Vec3 p = orbit_->EarthFixed(t), sun = SunEarthFixed(t);
    const double along = Dot(p, sun);
    const double across = std::sqrt(Dot(p, p) - along * along);
    if (along > 0) return {false, 1e9};
    return {across < 6370, std::fabs(across - 6370)};
  }

  // The visibility letter that the truth gives, or nothing where the Sun or the shadow's edge is
  // too close to a limit for the crude Sun of the tables to agree.
  std::optional<char> Letter(double t, bool with_shadow = true) const {
    const auto [dark, margin] = Shadow(t);
    if (with_shadow && margin < 50) return std::nullopt;
    if (with_shadow && dark) return 'S';
    const double h = SunAltitude(t, station_);
    if (std::fabs(h) < 0.2 || std::fabs(h + 6) < 0.2) return std::nullopt;
    return h > 0 ? 'D' : (h > -6 ? 'T' : 'N');
  }

  std::optional<TrueOrbit> orbit_;
  GeodeticStation station_{50.0, 30.0, 200.0};
  double mean_motion_ = 6.46952408;
  double magnitude_ = 99.0;
};

std::vector<std::string> Lines(const std::string& text) {
  return TextFile::FromBytes("table", text).lines;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

int Int(const std::string& line, std::size_t at, std::size_t width) {
  return std::stoi(line.substr(at, width));
}

double Real(const std::string& line, std::size_t at, std::size_t width) {
  return std::stod(line.substr(at, width));
}

// Rows of a table that runs within days whose date lines carry the day number at column 35:
// the MJD of each row from its clock.
class DayClock {
 public:
  bool DateLine(const std::string& line) {
    if (!StartsWith(line, " now is the Date") || line.size() < 40) return false;
    day_ = std::stol(line.substr(34, 5));
    last_ = -1;
    return true;
  }
  double At(int h, int m, double s) {
    double t = (h * 3600 + m * 60 + s) / kSecondsPerDay;
    if (t < last_) ++day_;
    last_ = t;
    return day_ + t;
  }

 private:
  long day_ = 0;
  double last_ = -1;
};

// --- The ephemeris, sky-path and protocol tables
// --------------------------------------------------

struct EphemerisRow {
  double mjd;
  double azimuth, altitude, range, right_ascension, declination;  // degrees, km
  int phase;
  char letter;
};

std::vector<EphemerisRow> ReadEphemeris(const std::string& text) {
  std::vector<EphemerisRow> rows;
  DayClock day;
  for (const std::string& l : Lines(text)) {
    if (day.DateLine(l) || l.size() != 76 || l[2] == 'h') continue;
    EphemerisRow r;
    r.mjd = day.At(Int(l, 1, 2), Int(l, 3, 3), Int(l, 6, 3));
    r.azimuth = Sexagesimal("+", Int(l, 11, 4), Int(l, 15, 3), Int(l, 18, 3));
    r.altitude = Sexagesimal(l.substr(23, 1), Int(l, 24, 2), Int(l, 26, 3), Int(l, 29, 3));
    r.range = Real(l, 34, 9);
    r.right_ascension = 15 * Sexagesimal("+", Int(l, 45, 3), Int(l, 48, 3), Int(l, 51, 3));
    r.declination = Sexagesimal(l.substr(56, 1), Int(l, 57, 2), Int(l, 59, 3), Int(l, 62, 3));
    r.phase = Int(l, 67, 5);
    r.letter = l[75];
    rows.push_back(r);
  }
  return rows;
}

TEST_F(Columns, EphemerisTableGivesRightAscensionDeclinationPhaseAndLight) {
  Prepare("medium", 61401, 61403, 60, 'D', 0);
  RunTables();
  const std::vector<EphemerisRow> rows = ReadEphemeris(Read("SatOrb01.Eph"));
  ASSERT_GT(rows.size(), 300u);
  std::map<char, int> letters;
  int judged = 0;
  for (const EphemerisRow& r : rows) {
    SCOPED_TRACE(r.mjd);
    const Direction d = Apparent(r.mjd);
    const HourAngleDeclination e = ToEquator(d.azimuth, d.altitude, station_.latitude);
    // Whole seconds of time and of arc, truncated; the sidereal angles of the table and of the
    // reference may differ by a few arcseconds.
    const double ra = LocalSidereal(r.mjd) - e.hour_angle;
    EXPECT_LT(AngleDifference(r.right_ascension, ra), 25.0 / 3600);
    EXPECT_LT(std::fabs(r.declination - e.declination), 1.6 / 3600);
    // The illuminated fraction, in per cent truncated after adding half a per cent.
    const double f = (1 + PhaseCosine(r.mjd)) / 2;
    EXPECT_LE(std::fabs(r.phase - f * 100), 1.0);
    if (const std::optional<char> letter = Letter(r.mjd)) {
      EXPECT_EQ(r.letter, *letter);
      ++judged;
    }
    ++letters[r.letter];
  }
  EXPECT_GT(judged, static_cast<int>(rows.size()) * 9 / 10);
  for (char c : {'D', 'N', 'S'}) EXPECT_GT(letters[c], 5) << c;
}

// The night-only tables hold the rows of the day-and-night tables that are not in daylight, no
// more and no fewer.
TEST_F(Columns, NightOnlyTablesLeaveOutTheDaylightRowsAlone) {
  std::map<char, std::vector<std::string>> tables;
  for (char condition : {'D', 'N'}) {
    TearDown();
    SetUp();
    Prepare("medium", 61401, 61403, 60, condition, 0);
    RunTables();
    std::string rows;
    for (const EphemerisRow& r : ReadEphemeris(Read("SatOrb01.Eph"))) {
      if (condition == 'N' || r.letter != 'D')
        rows += std::to_string(std::lround(r.mjd / kSecond)) + r.letter + " ";
    }
    tables[condition].push_back(rows);
    std::string output;
    for (const TableRow& r : PointingRows(Read("EfKesp01.AFU"))) {
      if (condition == 'N' || r.word != "Day     ")
        output += std::to_string(std::lround(r.mjd / kSecond)) + r.word + " ";
    }
    tables[condition].push_back(output);
  }
  ASSERT_EQ(tables['D'].size(), 2u);
  EXPECT_GT(tables['N'][0].size(), 1000u);
  EXPECT_EQ(tables['N'][0], tables['D'][0]);
  EXPECT_EQ(tables['N'][0].find('D'), std::string::npos);
  EXPECT_GT(tables['N'][1].size(), 1000u);
  EXPECT_EQ(tables['N'][1].find("Day"), std::string::npos);
}

// The step of the tables is raised to a floor that falls with the mean motion.
TEST_F(Columns, OutputStepHasAFloorByTheMeanMotion) {
  struct Case {
    double n;
    int asked, used;
  };
  for (const Case& c : {Case{4.5, 30, 60}, Case{4.5, 120, 120}, Case{8, 15, 20}, Case{12, 5, 10},
                        Case{16, 1, 1}, Case{9.99, 19, 20}, Case{15.99, 9, 10}})
    EXPECT_EQ(FlooredStep(c.asked, c.n), c.used) << c.n << " " << c.asked;
  // Through the program: the theory's mean motion sets the floor of the rows' spacing.
  mean_motion_ = 8.0;
  Prepare("medium", 61401, 61402, 5, 'D', 0);
  ASSERT_EQ(Run("Zelmor09"), 0) << Read("programs.log");
  const std::vector<EphemerisRow> day = ReadEphemeris(Read("SatOrb01.Eph"));
  ASSERT_GT(day.size(), 100u);
  for (std::size_t i = 1; i < day.size(); ++i) {
    const double gap = (day[i].mjd - day[i - 1].mjd) / kSecond;
    EXPECT_EQ(std::lround(gap) % 20, 0) << day[i].mjd;
    if (std::lround(gap) < 60) {
      EXPECT_EQ(std::lround(gap), 20) << day[i].mjd;
    }
  }
}

// The sky path stamps each direction an hour early and gives the right ascension and declination
// that the same azimuth and altitude have then; its letter is that of the Sun an hour early.
TEST_F(Columns, SkyPathIsTheDirectionsRightAscensionAnHourEarlier) {
  Prepare("medium", 61401, 61403, 60, 'D', 1);
  RunTables();
  const std::string text = Read("S_Hour01.Eph");
  DayClock day;
  int rows = 0, judged = 0;
  for (const std::string& l : Lines(text)) {
    if (day.DateLine(l) || l.size() != 58 || !std::isdigit(l[2])) continue;
    const double t1 = day.At(Int(l, 1, 2), Int(l, 3, 3), Int(l, 6, 3)), t = t1 + 1.0 / 24;
    SCOPED_TRACE(t1);
    const Direction d = Apparent(t);
    EXPECT_LT(
        AngleDifference(Sexagesimal("+", Int(l, 11, 4), Int(l, 15, 3), Int(l, 18, 3)), d.azimuth),
        1.1 / 3600 / std::cos(d.altitude * kRad));
    EXPECT_LT(std::fabs(Sexagesimal(l.substr(23, 1), Int(l, 24, 2), Int(l, 26, 3), Int(l, 29, 3)) -
                        d.altitude),
              1.1 / 3600);
    const HourAngleDeclination e = ToEquator(d.azimuth, d.altitude, station_.latitude);
    const double ra = 15 * Sexagesimal("+", Int(l, 34, 3), Int(l, 37, 3), Int(l, 40, 3));
    EXPECT_LT(AngleDifference(ra, LocalSidereal(t1) - e.hour_angle), 25.0 / 3600);
    EXPECT_LT(std::fabs(Sexagesimal(l.substr(45, 1), Int(l, 46, 2), Int(l, 48, 3), Int(l, 51, 3)) -
                        e.declination),
              1.6 / 3600);
    if (const std::optional<char> letter = Letter(t1, false)) {
      EXPECT_EQ(l[57], *letter);
      ++judged;
    }
    ++rows;
  }
  EXPECT_GT(rows, 300);
  EXPECT_GT(judged, rows * 9 / 10);
}

// The protocol: the satellite's hour angle and declination, and its place on the great circle
// through its directions half a step before and after: the circle's pole, the angle along it
// and that angle's rate.
TEST_F(Columns, ProtocolGivesThePassagesCircleFromTheDirections) {
  for (const GeodeticStation station :
       {GeodeticStation{50.0, 30.0, 200.0}, GeodeticStation{-33.9, 151.2, 50.0}}) {
    SCOPED_TRACE(station.latitude);
    TearDown();
    SetUp();
    station_ = station;
    Prepare("medium", 61401, 61403, 60, 'D', 0);
    RunTables();
    const double delta = 30 * kSecond;
    DayClock day;
    int rows = 0;
    double fastest = 0;
    for (const std::string& l : Lines(Read("SatVux01.Eph"))) {
      if (day.DateLine(l) || l.size() != 78 || l[4] == 'U' || l[3] == 'h') continue;
      const double t = day.At(Int(l, 1, 2), Int(l, 3, 3), Int(l, 6, 3));
      SCOPED_TRACE(t);
      const Direction d = Apparent(t);
      const HourAngleDeclination e = ToEquator(d.azimuth, d.altitude, station_.latitude);
      const double H0 = 15 * Sexagesimal("+", Int(l, 12, 3), Int(l, 15, 3), Int(l, 18, 3));
      const double D0 = Sexagesimal(l.substr(23, 1), Int(l, 24, 2), Int(l, 26, 3), Int(l, 29, 3));
      EXPECT_LT(AngleDifference(H0, e.hour_angle), 16.0 / 3600);
      EXPECT_LT(std::fabs(D0 - e.declination), 1.6 / 3600);
      // The pole of the circle through the neighbours, on its northern side.
      const ephemlib::Vec3 a = LocalEquatorial(t - delta, t), b = LocalEquatorial(t + delta, t),
                           now = LocalEquatorial(t, t);
      ephemlib::Vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
      const double length = std::sqrt(Dot(n, n));
      for (double& v : n) v /= length;
      const double Dp = std::fabs(std::asin(n[2])) / kRad;
      // The hour angle of the pole as the cross product gives it, whichever side that is.
      const double Hp = -std::atan2(n[1], n[0]) / kRad;
      const double north_ra = std::atan2(n[2] < 0 ? -n[1] : n[1], n[2] < 0 ? -n[0] : n[0]) / kRad;
      auto along = [&](const ephemlib::Vec3& u) {
        const double ra = std::atan2(u[1], u[0]) / kRad, dec = std::asin(u[2]) / kRad;
        return std::asin(std::cos(dec * kRad) * std::sin((ra - north_ra - 180) * kRad)) / kRad;
      };
      const double H_pole = 15 * Sexagesimal("+", Int(l, 34, 3), Int(l, 37, 3), Int(l, 40, 3));
      const double D_pole =
          Sexagesimal(l.substr(45, 1), Int(l, 46, 2), Int(l, 48, 3), Int(l, 51, 3));
      const double gamma =
          Sexagesimal(l.substr(56, 1), Int(l, 57, 2), Int(l, 59, 3), Int(l, 62, 3));
      const double rate = Real(l, 66, 8);
      // The pole is a difference of directions a step apart: each direction's rounding (metres at
      // thousands of km) moves it by arcseconds.
      EXPECT_LT(AngleDifference(H_pole, Hp), 30.0 / 3600 / std::cos(Dp * kRad));
      EXPECT_LT(std::fabs(D_pole - Dp), 30.0 / 3600);
      EXPECT_LT(std::fabs(gamma - along(now)), 30.0 / 3600);
      EXPECT_NEAR(rate, (along(b) - along(a)) / (2 * delta / kSecond) * 3600, 0.06);
      // The angle moves along the circle no faster than the satellite across the sky.
      const double speed =
          std::acos(std::min(1.0, Dot(a, b))) / kRad / (2 * delta / kSecond) * 3600;
      EXPECT_LE(std::fabs(rate), speed * 1.001 + 0.06);
      fastest = std::max(fastest, std::fabs(rate));
      ++rows;
    }
    EXPECT_GT(rows, 300);
    EXPECT_GT(fastest, 10.0);
  }
}

// A passage whose right ascension falls (a satellite slower than the sky) has its circle's pole
// in the south: the protocol prints that pole's declination positive, with the hour angle of
// the pole as the directions give it.
TEST(PassPole, ASouthernPoleIsPrintedWithItsDeclinationPositive) {
  const double pole_ra = 30 * kRad, pole_dec = -60 * kRad, local = 100;  // degrees
  const ephemlib::Vec3 P{std::cos(pole_dec) * std::cos(pole_ra),
                         std::cos(pole_dec) * std::sin(pole_ra), std::sin(pole_dec)};
  // Two unit vectors of the circle's plane, e1 x e2 = P.
  const ephemlib::Vec3 e1{-std::sin(pole_ra), std::cos(pole_ra), 0};
  const ephemlib::Vec3 e2{P[1] * e1[2] - P[2] * e1[1], P[2] * e1[0] - P[0] * e1[2],
                          P[0] * e1[1] - P[1] * e1[0]};
  auto direction = [&](double theta) {
    EquatorialDirection d{};
    for (int k = 0; k < 3; ++k) d.unit[k] = std::cos(theta) * e1[k] + std::sin(theta) * e2[k];
    d.declination = std::asin(d.unit[2]) / kRad;
    d.right_ascension = std::atan2(d.unit[1], d.unit[0]) / kRad;
    if (d.right_ascension < 0) d.right_ascension += 360;
    d.sin_local = std::sin(local * kRad);
    d.cos_local = std::cos(local * kRad);
    return d;
  };
  const double delta = 30 * kSecond, speed = 0.01 * kRad;  // radians a second along the circle
  const EquatorialDirection before = direction(0.3 - speed * 30),
                            after = direction(0.3 + speed * 30), now = direction(0.3);
  ASSERT_LT(after.right_ascension, before.right_ascension);
  const std::optional<PassPoleResult> pole = PassPole(delta, before, after, now);
  ASSERT_TRUE(pole);
  EXPECT_NEAR(pole->declination, 60.0, 1e-9);
  EXPECT_NEAR(pole->hour_angle, local - 30.0, 1e-9);
  // gamma: the component along the direction 90 degrees from the northern pole's meridian.
  auto along = [&](const EquatorialDirection& d) {
    return std::asin(std::cos(d.declination * kRad) *
                     std::sin((d.right_ascension - 210.0 - 180.0) * kRad)) /
           kRad;
  };
  EXPECT_NEAR(pole->gamma, along(now), 1e-9);
  EXPECT_NEAR(pole->rate, (along(after) - along(before)) / 60, 1e-12);
  // Directions a step apart that coincide make no circle.
  EXPECT_FALSE(PassPole(delta, now, now, now));
}

// --- The pointing tables -------------------------------------------------------------------------

struct SearchRow {
  double mjd;
  double gamma, beta, light_time, azimuth, altitude, tail;
  char letter;
};

struct PassBlock {
  double tk = 0;  // MJD of the culmination
  double a0 = 0, h0 = 0, b0 = 0;
  double speeds[3] = {0, 0, 0};
  std::vector<SearchRow> rows;
  std::vector<std::string> output;  // the output-step rows as printed
};

std::vector<PassBlock> ReadPassBlocks(const std::string& text) {
  std::vector<PassBlock> blocks;
  DayClock day;
  long date = 0;
  bool search = false, speeds = false, output = false;
  for (const std::string& l : Lines(text)) {
    if (day.DateLine(l)) {
      date = std::stol(l.substr(34, 5));
      blocks.emplace_back();
      search = output = false;
      continue;
    }
    if (blocks.empty()) continue;
    PassBlock& b = blocks.back();
    if (StartsWith(l, " culmination  TK=")) {
      b.tk = date + (Int(l, 17, 4) * 3600 + Int(l, 22, 3) * 60 + Real(l, 26, 6)) / kSecondsPerDay;
    } else if (StartsWith(l, " A0=")) {
      b.a0 = Real(l, 4, 7);
      b.h0 = Real(l, 17, 6);
      b.b0 = Real(l, 29, 6);
    } else if (l.find("/Deg/Sec/") != std::string::npos) {
      speeds = true;
    } else if (speeds) {
      for (int k = 0; k < 3; ++k) b.speeds[k] = Real(l, 38 + 10 * k, 7);
      speeds = false;
    } else if (l.find("Gamma     Beta") != std::string::npos) {
      search = true;
    } else if (l.find("Distance     Phase   Visibility") != std::string::npos) {
      search = false;
      output = true;
    } else if (search && l.size() == 77) {
      SearchRow r;
      r.mjd = day.At(Int(l, 0, 3), Int(l, 3, 3), Int(l, 6, 3));
      r.gamma = Real(l, 10, 9);
      r.beta = Real(l, 19, 9);
      r.light_time = Real(l, 28, 12);
      r.azimuth = Real(l, 40, 12);
      r.altitude = Real(l, 52, 10);
      r.tail = Real(l, 64, 8);
      r.letter = l[76];
      b.rows.push_back(r);
    } else if (output && l.size() >= 70 && std::isdigit(l[2])) {
      b.output.push_back(l);
    }
  }
  return blocks;
}

TEST_F(Columns, SearchRowsGiveLightTimePlaneAndPhase) {
  Prepare("medium", 61401, 61403, 60, 'D', 0);
  RunTables();
  const std::vector<PassBlock> blocks = ReadPassBlocks(Read("EfKesp01.AFU"));
  ASSERT_GE(blocks.size(), 5u);
  int rows = 0;
  for (const PassBlock& b : blocks) {
    SCOPED_TRACE(b.tk);
    ASSERT_GE(b.rows.size(), 9u);
    // The pole of the pass plane stands at A0 + 180 degrees, altitude H0: beta is the distance
    // from that plane, gamma the place along it, counted from the azimuth A0.
    const double A0 = b.a0 * kRad, H0 = b.h0 * kRad, B0 = b.b0 * kRad;
    double lowest = 1e9, highest = -1e9, beta_sum = 0;
    for (const SearchRow& r : b.rows) {
      const Direction d = Apparent(r.mjd);
      const double h = d.altitude * kRad, A = d.azimuth * kRad;
      // The flight of a pulse fired at the row's time, to the satellite and back to the moved
      // station, in ms to 10 ns.
      EXPECT_NEAR(r.light_time, RoundTrip(r.mjd) * 1000, 0.6e-5) << r.mjd;
      EXPECT_NEAR(r.azimuth, d.azimuth, 0.00006 / std::cos(h));
      EXPECT_NEAR(r.altitude, d.altitude, 0.00006);
      const double beta =
          std::asin(std::cos(h) * std::cos(A - A0) * std::cos(H0) - std::sin(h) * std::sin(H0)) /
          kRad;
      const double gamma = std::asin(std::cos(h) * std::sin(A - A0) / std::cos(B0)) / kRad;
      // A0, H0 and B0 are printed to 0.01 degree.
      EXPECT_NEAR(r.beta, beta, 0.02);
      EXPECT_NEAR(r.gamma, gamma, 0.02 + 0.01 * std::fabs(std::tan(A - A0)));
      EXPECT_LE(std::fabs((1 + PhaseCosine(r.mjd)) / 2 * 100 - r.tail), 1.0);
      if (const std::optional<char> letter = Letter(r.mjd)) {
        EXPECT_EQ(r.letter, *letter);
      }
      lowest = std::min(lowest, r.gamma);
      highest = std::max(highest, r.gamma);
      beta_sum += r.beta;
      ++rows;
    }
    EXPECT_NEAR(b.b0, beta_sum / b.rows.size(), 0.006);
    // A great circle through a passage: the points stay close to it.
    for (const SearchRow& r : b.rows) EXPECT_LT(std::fabs(r.beta - b.b0), 3.0);
    // The speed along the pass where gamma is 0, from the truth's gamma on either side.
    if (lowest < -2 && highest > 2) {
      auto gamma_at = [&](double t) {
        const Direction d = Apparent(t);
        return std::asin(std::cos(d.altitude * kRad) * std::sin(d.azimuth * kRad - A0) /
                         std::cos(B0)) /
               kRad;
      };
      double lo = b.rows.front().mjd, hi = b.rows.back().mjd;
      const bool rising = gamma_at(hi) > gamma_at(lo);
      for (int k = 0; k < 50; ++k) {
        const double mid = (lo + hi) / 2;
        ((gamma_at(mid) < 0) == rising ? lo : hi) = mid;
      }
      const double speed = (gamma_at(lo + 5 * kSecond) - gamma_at(lo - 5 * kSecond)) / 10;
      EXPECT_NEAR(b.speeds[1], speed, 0.01 * std::fabs(speed) + 0.002);
    }
  }
  EXPECT_GT(rows, 100);
}

TEST_F(Columns, MagnitudeFollowsTheRangeAndTheIlluminatedFraction) {
  magnitude_ = 5.0;
  Prepare("medium", 61401, 61403, 60, 'D', 0);
  RunTables();
  const std::string afu = Read("EfKesp01.AFU");
  ASSERT_NE(afu.find("   Magn.  Vis.\r\n"), std::string::npos);
  int rows = 0;
  for (const PassBlock& b : ReadPassBlocks(afu)) {
    for (const SearchRow& r : b.rows) {
      const double f = (1 + PhaseCosine(r.mjd)) / 2;
      if (f < 0.05) continue;
      const double rho = Apparent(r.mjd).range;
      // A magnitude printed to 0.1, and the Sun's error on a fraction of 5 % or more.
      EXPECT_NEAR(r.tail, 5.0 + 2.5 * std::log10(rho * rho / f) - 15.75, 0.06 + 0.01 / f) << r.mjd;
      ++rows;
    }
  }
  EXPECT_GT(rows, 50);
}

// The output-step rows and the state tables: the direction, the phase angle, and the positions
// and velocities in the horizon and the Earth-fixed systems.
TEST_F(Columns, OutputRowsAndStateTablesGiveTheTruthsMotion) {
  Prepare("medium", 61401, 61403, 30, 'D', 0);
  RunTables();
  const std::vector<TableRow> pointing = PointingRows(Read("EfKesp01.AFU"));
  const std::vector<TableRow> horizon = StateRows(Read("EfKesp01.AFX"));
  const std::vector<TableRow> fixed = StateRows(Read("EfKesp01.AFZ"));
  ASSERT_GT(pointing.size(), 200u);
  ASSERT_EQ(horizon.size(), pointing.size());
  ASSERT_EQ(fixed.size(), pointing.size());
  auto horizon_position = [&](double t) {
    const Direction d = Apparent(t);
    const double h = d.altitude * kRad, A = d.azimuth * kRad;
    return ephemlib::Vec3{d.range * std::cos(h) * std::cos(A), -d.range * std::cos(h) * std::sin(A),
                          d.range * std::sin(h)};
  };
  for (std::size_t i = 0; i < pointing.size(); ++i) {
    const double t = pointing[i].mjd;
    SCOPED_TRACE(t);
    ASSERT_EQ(std::lround(horizon[i].mjd / kSecond), std::lround(t / kSecond));
    const double c = PhaseCosine(t);
    EXPECT_NEAR(pointing[i].values[3], std::acos(c) / kRad, 0.03);
    const ephemlib::Vec3 x = horizon_position(t), x0 = horizon_position(t - 0.5 * kSecond),
                         x1 = horizon_position(t + 0.5 * kSecond);
    const ephemlib::Vec3 e = orbit_->EarthFixed(t), e0 = orbit_->EarthFixed(t - 0.5 * kSecond),
                         e1 = orbit_->EarthFixed(t + 0.5 * kSecond);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(horizon[i].values[k], x[k], 0.002) << k;
      EXPECT_NEAR(horizon[i].values[3 + k], x1[k] - x0[k], 1e-5) << k;
      EXPECT_NEAR(fixed[i].values[k], e[k], 0.002) << k;
      EXPECT_NEAR(fixed[i].values[3 + k], e1[k] - e0[k], 1e-5) << k;
    }
    EXPECT_EQ(horizon[i].word, fixed[i].word);
    EXPECT_EQ(horizon[i].word, pointing[i].word);
  }
}

// The one-hour-earlier pointing table repeats each pass block with every time an hour earlier;
// its output rows take their words from the Sun of that earlier time and know no shadow.
TEST_F(Columns, HourEarlierPointingTableIsThePassesAnHourEarly) {
  Prepare("medium", 61401, 61403, 60, 'D', 1);
  RunTables();
  const std::vector<PassBlock> afu = ReadPassBlocks(Read("EfKesp01.AFU"));
  const std::vector<PassBlock> ahu = ReadPassBlocks(Read("EfKesp01.AHU"));
  ASSERT_GE(afu.size(), 5u);
  ASSERT_EQ(ahu.size(), afu.size());
  int judged = 0, night = 0;
  for (std::size_t i = 0; i < afu.size(); ++i) {
    SCOPED_TRACE(afu[i].tk);
    EXPECT_NEAR(std::remainder(afu[i].tk - ahu[i].tk, 1.0), 1.0 / 24, 0.006 * kSecond);
    EXPECT_EQ(ahu[i].a0, afu[i].a0);
    EXPECT_EQ(ahu[i].speeds[1], afu[i].speeds[1]);
    ASSERT_EQ(ahu[i].rows.size(), afu[i].rows.size());
    for (std::size_t k = 0; k < afu[i].rows.size(); ++k) {
      const SearchRow &a = afu[i].rows[k], &b = ahu[i].rows[k];
      EXPECT_NEAR(std::remainder(a.mjd - b.mjd, 1.0), 1.0 / 24, 1e-9);
      EXPECT_EQ(a.light_time, b.light_time);
      EXPECT_EQ(a.gamma, b.gamma);
      EXPECT_EQ(a.tail, b.tail);
      EXPECT_EQ(a.letter, b.letter);
    }
    ASSERT_EQ(ahu[i].output.size(), afu[i].output.size());
    for (std::size_t k = 0; k < afu[i].output.size(); ++k) {
      const std::string &a = afu[i].output[k], &b = ahu[i].output[k];
      ASSERT_EQ(b.size(), 77u);
      EXPECT_EQ(b.substr(9, 53), a.substr(9, 53));
      EXPECT_EQ(b.substr(70), "  image");
      const int s = Int(a, 0, 3) * 3600 + Int(a, 3, 3) * 60 + Int(a, 6, 3);
      const int s1 = Int(b, 0, 3) * 3600 + Int(b, 3, 3) * 60 + Int(b, 6, 3);
      EXPECT_EQ((s - s1 + 86400) % 86400, 3600);
      EXPECT_NE(b.substr(62, 8), "Shadow  ");
      // The row's own time, within the day of the pass's first point or the next.
      const double first = afu[i].rows.front().mjd;
      double t = std::floor(first) + s / kSecondsPerDay;
      if (t < first - 0.1) t += 1;
      const double early = t - 1.0 / 24;
      if (const std::optional<char> letter = Letter(early, false)) {
        const char* word = *letter == 'D' ? "Day     " : (*letter == 'T' ? "TwiLight" : "Night   ");
        EXPECT_EQ(b.substr(62, 8), word);
        ++judged;
        night += *letter == 'N';
      }
    }
  }
  EXPECT_GT(judged, 50);
  EXPECT_GT(night, 5);
}

}  // namespace
}  // namespace zelmor::ephem::testing
