/*
 * Builds the ephemeris, the optional sky path and the protocol as lines of text in one walk over
 * the blocks of the approximation file. A row that reaches the minimum altitude is evaluated once
 * into a RowView, which each row writer then formats or rejects by its own tests. Each table has
 * its own TableBuilder, which keeps track of the day and the block separators, so rows must reach
 * it in the order of the walk. The geometry works on apparent directions: PassPole takes those of
 * TopocentricEquatorial and derives the pole of the great circle through the outer two.
 */
#include "ephem/topocentric_tables.h"

#include <cmath>

#include "common/fields.h"
#include "common/units.h"
#include "ephem/run_inputs.h"
#include "ephemlib/block_walk.h"
#include "ephemlib/calendar.h"

namespace zelmor::ephem {
namespace {

// Two directions closer than this (the length of their cross product) give no plane.
constexpr double kParallelLimit = Single(1e-9f);
// Pins the limit to the exact double that the single-precision constant widens to.
static_assert(Bits(kParallelLimit) == 0x3e112e0be0000000);

// Places single characters in a blank line. Columns count from 1, so {15, 'o'} fills index 14, and
// each must lie between 1 and `width`.
std::string Marks(std::size_t width, std::initializer_list<std::pair<int, char>> marks) {
  std::string line(width, ' ');
  for (auto [column, mark] : marks) line[static_cast<std::size_t>(column - 1)] = mark;
  return line;
}

std::string Clock(const ephemlib::CalendarTime& c) {
  return FormatInt(c.hour, 2) + FormatInt(c.minute, 3) + FormatInt(c.second, 3);
}

std::string Hms(const ephemlib::TimeParts& t) {
  return FormatInt(t.hours, 3) + FormatInt(t.minutes, 3) + FormatInt(t.second, 3);
}

// The sign has a column of its own, because whole degrees of 0 could not show the minus of an
// angle such as -0.5 degrees.
std::string SignedDms(const ephemlib::AngleParts& a) {
  return std::string(1, a.sign) + FormatInt(a.degrees, 2) + FormatInt(a.minutes, 3) +
         FormatInt(a.second, 3);
}

// The marks must move with the field widths of EphemerisRow. There the whole degrees of the
// altitude end in column 26, where an 'o' stands, and the phase ends in column 72, at the '%'.
ephemlib::TableLines EphemerisHeader() {
  std::string units = Marks(72, {{15, 'o'},
                                 {26, 'o'},
                                 {60, 'o'},
                                 {19, '\''},
                                 {30, '\''},
                                 {63, '\''},
                                 {22, '"'},
                                 {33, '"'},
                                 {66, '"'},
                                 {38, 'k'},
                                 {39, 'm'},
                                 {49, 'h'},
                                 {52, 'm'},
                                 {55, 's'},
                                 {72, '%'}});
  return {std::string(" ") + " h  m  s" + "      Azimut   Altitude   Distance" +
              "      R.A.      Decl.    Phase  V",
          units, ""};
}

// The columns belong to SkyPathRow, which has no distance or phase: the right ascension follows
// the altitude directly, its hours ending in column 37, just before the 'h'.
ephemlib::TableLines SkyPathHeader() {
  std::string units = Marks(56, {{15, 'o'},
                                 {26, 'o'},
                                 {49, 'o'},
                                 {19, '\''},
                                 {30, '\''},
                                 {52, '\''},
                                 {22, '"'},
                                 {33, '"'},
                                 {55, '"'},
                                 {38, 'h'},
                                 {41, 'm'},
                                 {44, 's'}});
  return {std::string(" ") + " h  m  s" + "      Azimut   Altitude" + "      R.A.      Decl.    V",
          units, ""};
}

// The first hour angle and declination are the satellite's. The top line puts "local pole" over
// the second pair, which comes from PassPole.
ephemlib::TableLines ProtocolHeader() {
  std::string units = Marks(73, {{4, 'h'},
                                 {16, 'h'},
                                 {38, 'h'},
                                 {7, 'm'},
                                 {19, 'm'},
                                 {41, 'm'},
                                 {10, 's'},
                                 {22, 's'},
                                 {44, 's'},
                                 {27, 'o'},
                                 {49, 'o'},
                                 {60, 'o'},
                                 {30, '\''},
                                 {52, '\''},
                                 {63, '\''},
                                 {33, '"'},
                                 {55, '"'},
                                 {66, '"'},
                                 {73, '"'}});
  return {std::string(40, ' ') + "local pole",
          std::string(" ") + "   UTC   " + "  Hour angle     Decl.    Hour A.     Decl." +
              "       gamma  d(g)/dt   V",
          units};
}

// The walk with the day bookkeeping that every table shares: a date line before the first row
// of each day and the "no visibility" lines when no date line was written.
class TableBuilder {
 public:
  // Lines pushed through this reference are not reported to the separators; Row does that.
  ephemlib::TableLines& lines() { return lines_; }
  /// Writes the date line (and `header`) when `t` starts a new day; true when it did.
  bool DayChange(UniversalTime t, const ephemlib::TableLines& header) {
    const long day = DayNumber(t.mjd);
    // Every change of day number counts, and a writer that rejects a row before calling this
    // leaves no date line for it.
    if (day == last_day_) return false;
    last_day_ = day;
    lines_.push_back(" ");
    lines_.push_back(DateText(t, true));
    lines_.push_back("");
    ephemlib::Append(lines_, header);
    written_ = true;
    return true;
  }
  void BlockChange() {
    if (separators_.BlockChange()) lines_.push_back(" ");
  }
  void Row(std::string line) {
    // The line goes in before the separators hear of it. Date lines and headers do not count as
    // rows.
    lines_.push_back(std::move(line));
    separators_.RowWritten();
  }
  bool AfterBlockChange() const { return separators_.AfterBlockChange(); }
  ephemlib::TableLines Finish() {
    if (!written_) {
      lines_.push_back(" ");
      lines_.push_back("");
      lines_.push_back(std::string(10, ' ') + "no visibility");
    }
    // The lines are moved out, so this is the last call on a builder.
    return std::move(lines_);
  }

 private:
  ephemlib::TableLines lines_;
  // Day 0 of the Modified Julian Date lies in 1858, so the first row of a present-day table
  // differs from it and gets its date line.
  long last_day_ = 0;
  bool written_ = false;
  ephemlib::BlockSeparators separators_;
};

// The hour angle (degrees, 0..360) at the local sidereal angle of `local` of the right ascension
// whose cosine and sine are given.
double HourAngle(const EquatorialDirection& local, double cos_ra, double sin_ra) {
  // The arguments are the sine and cosine of the local angle minus the right ascension, so the
  // difference needs no wrapping beforehand. A local angle of 350 degrees and a right ascension of
  // 10 give 340: atan2 returns -20, and the last line adds 360.
  const double h = std::atan2(local.sin_local * cos_ra - local.cos_local * sin_ra,
                              local.cos_local * cos_ra + local.sin_local * sin_ra) *
                   kDegreesPerRadian;
  return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

// Raises a step that is too fine for `n` and leaves a coarser one alone. The tests run from the
// slowest motion up, so a step already raised passes the later ones: n = 4 with 30 s gives 60 s, n
// = 12 with 5 s gives 10 s, and from n = 16 on nothing changes.
int FlooredStep(int step, double n) {
  if (n < 5 && step < 60) step = 60;
  if (n < 10 && step < 20) step = 20;
  if (n < 16 && step < 10) step = 10;
  return step;
}

// Turns the line of sight into the horizon system, raises it by the refraction and turns it back,
// so the right ascension, declination and hour angle are those of the apparent direction.
EquatorialDirection TopocentricEquatorial(ephemlib::SiderealAngle s, const ephemlib::Vec3& p,
                                          const ephemlib::Station& station,
                                          const ephemlib::Refraction& refraction) {
  const ephemlib::Vec3 st = station.Equatorial(s);
  // Cosine and sine of the station's own right ascension, taken from its equatorial position.
  const double cl = st[0] / std::hypot(st[0], st[1]), sl = st[1] / std::hypot(st[0], st[1]);
  const ephemlib::Vec3 rho{p[0] - st[0], p[1] - st[1], p[2] - st[2]};
  const double range = std::sqrt(rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2]);
  const double sphi = station.sin_latitude(), cphi = station.cos_latitude();
  const double q = cl * rho[0] + sl * rho[1];
  // South, east and up are the axes at the station; the lines for x, y and z below are the inverse
  // of this rotation and must change with it.
  const double south = q * sphi - rho[2] * cphi;
  const double east = -sl * rho[0] + cl * rho[1];
  const double up = q * cphi + rho[2] * sphi;
  const double su = up / range;
  // Rounding can carry `su` a little past 1 near the zenith; the absolute value keeps the square
  // root real.
  const double e = std::atan2(su, std::sqrt(std::fabs(1.0 - su * su)));
  const double ea = e + refraction(e);
  const double horizontal = std::hypot(south, east);
  double s1 = 0.0, e1 = 0.0;
  // At the zenith the horizontal direction is undefined; any will do.
  if (horizontal > 0.0) {
    // Scaling the horizontal part to cos(ea) changes the altitude and keeps the azimuth.
    s1 = std::cos(ea) * south / horizontal;
    e1 = std::cos(ea) * east / horizontal;
  }
  const double u1 = std::sin(ea);
  const double q1 = s1 * sphi + u1 * cphi;
  const double x = q1 * cl - e1 * sl, y = q1 * sl + e1 * cl, z = -s1 * cphi + u1 * sphi;
  const double r = std::sqrt(x * x + y * y + z * z);
  const double sd = z / r, cd = std::sqrt(std::fabs(1.0 - sd * sd));
  EquatorialDirection d;
  d.declination = std::atan2(sd, cd) * kDegreesPerRadian;
  const double k = std::hypot(x, y);
  // At the celestial pole the right ascension is undefined and is set to 0.
  const double ca = k > 0.0 ? x / k : 1.0, sa = k > 0.0 ? y / k : 0.0;
  d.right_ascension = std::atan2(sa, ca) * kDegreesPerRadian;
  if (d.right_ascension < 0.0) d.right_ascension += 360.0;
  // Sine and cosine of the sidereal angle plus the station's longitude, by the addition theorems.
  // HourAngle reads both from `d`, so they are set before it is called.
  d.sin_local = s.sin * station.cos_longitude() + s.cos * station.sin_longitude();
  d.cos_local = s.cos * station.cos_longitude() - s.sin * station.sin_longitude();
  d.hour_angle = HourAngle(d, ca, sa);
  d.unit = {cd * ca, cd * sa, sd};
  return d;
}

// Converts a direction already seen from the station, with the azimuth counted from north through
// east, and applies no refraction of its own. At an altitude of 90 degrees `w` vanishes, and the
// result is the station's latitude as declination and the local sidereal angle as right ascension.
RightAscensionDeclination SkyPathPoint(ephemlib::SiderealAngle s, const ephemlib::Station& station,
                                       double altitude, double azimuth) {
  const double h = altitude / kDegreesPerRadian, a = azimuth / kDegreesPerRadian;
  const double sphi = station.sin_latitude(), cphi = station.cos_latitude();
  const double sL = s.sin * station.cos_longitude() + s.cos * station.sin_longitude();
  const double cL = s.cos * station.cos_longitude() - s.sin * station.sin_longitude();
  const double u = cphi * std::sin(h) - sphi * std::cos(h) * std::cos(a);
  const double w = std::cos(h) * std::sin(a);
  const double x = u * cL - w * sL, y = u * sL + w * cL;
  const double z = cphi * std::cos(h) * std::cos(a) + sphi * std::sin(h);
  const double r = std::sqrt(x * x + y * y + z * z);
  RightAscensionDeclination result;
  result.declination =
      std::atan2(z / r, std::sqrt(std::fabs(1.0 - (z / r) * (z / r)))) * kDegreesPerRadian;
  const double k = std::hypot(x, y);
  result.right_ascension = k > 0.0 ? std::atan2(y / k, x / k) * kDegreesPerRadian : 0.0;
  if (result.right_ascension < 0.0) result.right_ascension += 360.0;
  return result;
}

// Takes the plane through the directions before and after the row: its unit normal is the pole of
// the great circle, and `now` is placed along that circle. Directions too close together give no
// result, because their cross product would be mostly rounding error.
std::optional<PassPoleResult> PassPole(double delta, const EquatorialDirection& before,
                                       const EquatorialDirection& after,
                                       const EquatorialDirection& now) {
  const ephemlib::Vec3& a = before.unit;
  const ephemlib::Vec3& b = after.unit;
  ephemlib::Vec3 n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length < kParallelLimit) return std::nullopt;
  for (double& v : n) v /= length;
  const double D = std::atan2(n[2], std::sqrt(std::fabs(1.0 - n[2] * n[2]))) * kDegreesPerRadian;
  const double sign = D < 0.0 ? -1.0 : 1.0;
  const double r = std::hypot(n[0], n[1]);
  const double cx = r > 1e-9 ? n[0] / r : 1.0, sy = r > 1e-9 ? n[1] / r : 0.0;
  double ap = std::atan2(sy, cx) * kDegreesPerRadian;
  if (ap < 0.0) ap += 360.0;
  // With a southern normal, `ap` is turned to the opposite, northern pole. A right ascension of
  // -30 degrees becomes 330, then 510, and the next line brings it back to 150.
  if (sign < 0.0) ap += 180.0;
  if (ap >= 360.0) ap -= 360.0;
  PassPoleResult result;
  result.declination = sign * D;
  result.hour_angle = HourAngle(now, cx, sy);
  auto along = [&](const EquatorialDirection& d) {
    // The highest point of the circle lies 180 degrees in right ascension from its northern pole.
    // `v` is the sine of the arc from there, so the angle is 0 at that point, positive towards
    // larger right ascensions and between -90 and 90 degrees.
    const double v = std::cos(d.declination / kDegreesPerRadian) *
                     std::sin((d.right_ascension - (ap + 180.0)) / kDegreesPerRadian);
    return std::atan2(v, std::sqrt(std::fabs(1.0 - v * v))) * kDegreesPerRadian;
  };
  result.gamma = along(now);
  // The two directions are 2 * `delta` days apart, and 2 * 86400 = 172800 turns that into seconds.
  // For a step of 60 s, `delta` is 30 / 86400 and the divisor 60, giving degrees a second.
  result.rate = (along(after) - along(before)) / (delta * 172800.0);
  return result;
}

namespace {

// What the three tables take from one row of the walk: the satellite's place, its view from the
// station, the visibility letter and the direction in the equatorial system of date.
struct RowView {
  // Refers to the row that the walk passes to its callback, so a RowView serves within that call
  // and must not be kept.
  const ephemlib::WalkRow& row;
  ephemlib::SiderealAngle s;
  ephemlib::Vec3 p;
  ephemlib::TopocentricView view;
  ephemlib::Vec3 sun;
  char letter;
  ephemlib::CalendarTime c;
  EquatorialDirection now;
};

void EphemerisRow(TableBuilder& ephemeris, const TopocentricRun& run, const RowView& r,
                  const ephemlib::TableLines& header) {
  // Tested before DayChange, so that a day whose rows are all in daylight gets no date line in a
  // night-only table.
  if (r.letter == 'D' && run.condition != 'D') return;
  // The lit share of the disc: a cosine of 1 gives 1, 0 gives one half and -1 gives 0. The
  // percentage below is cut to a whole number, not rounded.
  const double f = (ephemlib::PhaseAngleCosine(r.s, r.p, run.station, r.sun) + 1.0) * 0.5;
  const long phase = static_cast<long>((f + ephemlib::kLitShareRounding) * 100.0);
  ephemeris.DayChange(r.row.time, header);
  const ephemlib::AngleParts az = ephemlib::SignedDegreesMinutesSeconds(r.view.azimuth);
  ephemeris.Row(" " + Clock(r.c) + "  " + FormatInt(az.degrees, 4) + FormatInt(az.minutes, 3) +
                FormatInt(az.second, 3) + "  " +
                SignedDms(ephemlib::SignedDegreesMinutesSeconds(r.view.altitude)) + "  " +
                FormatFixed(r.view.range, 9, 3) + "  " +
                Hms(ephemlib::HoursMinutesSeconds(r.now.right_ascension)) + "  " +
                SignedDms(ephemlib::SignedDegreesMinutesSeconds(r.now.declination)) + "  " +
                FormatInt(phase, 5) + "   " + std::string(1, r.letter));
}

// The direction of the row's time, stamped and turned into right ascension and declination one
// hour earlier.
void SkyPathRow(TableBuilder& sky, const TopocentricRun& run, const RowView& r,
                const ephemlib::TableLines& header) {
  // The day and the clock both follow the earlier time: a row at 00:30 appears as 23:30 under the
  // date of the day before.
  const UniversalTime earlier{r.row.time.mjd - 1.0 / 24.0};
  const ephemlib::SiderealAngle s1 = SiderealAt(earlier, run.earth_rotation);
  // Daylight is worked out again for the earlier time, and with the shadow argument false the
  // letter does not depend on the Earth's shadow. It can differ from the letter of the same row in
  // the ephemeris.
  const char early_letter = ephemlib::VisibilityLetter(
      ephemlib::StationDaylight(ephemlib::SunDirection(earlier.mjd), s1, run.station), false);
  if (early_letter == 'D' && run.condition != 'D') return;
  sky.DayChange(earlier, header);
  // Altitude and azimuth stay those of the row while the sidereal angle is an hour older, so the
  // right ascension comes out about 15 degrees smaller than for the row's own time.
  const RightAscensionDeclination eq =
      SkyPathPoint(s1, run.station, r.view.altitude, r.view.azimuth);
  const ephemlib::AngleParts az = ephemlib::SignedDegreesMinutesSeconds(r.view.azimuth);
  sky.Row(" " + Clock(ephemlib::MjdToCalendar(earlier.mjd)) + "  " + FormatInt(az.degrees, 4) +
          FormatInt(az.minutes, 3) + FormatInt(az.second, 3) + "  " +
          SignedDms(ephemlib::SignedDegreesMinutesSeconds(r.view.altitude)) + "  " +
          Hms(ephemlib::HoursMinutesSeconds(eq.right_ascension)) + "  " +
          SignedDms(ephemlib::SignedDegreesMinutesSeconds(eq.declination)) + "   " +
          std::string(1, early_letter));
}

// The protocol row of the local pole, from the directions half a step (`delta`, days) before and
// after the row.
void ProtocolRow(TableBuilder& protocol, const TopocentricRun& run, const RowView& r,
                 const ephemlib::TableLines& header, double delta) {
  const ephemlib::WalkRow& row = r.row;
  const ephemlib::ChebyshevBlock& block = *row.block;
  // The protocol's date line comes before its other tests, so that it may stand alone.
  const bool midnight = r.c.hour == 0 && r.c.minute == 0 && r.c.second == 0;
  // Only a row at exactly 0 h brings the column header with its date line. For other rows the
  // header comes from the block-change branch below.
  protocol.DayChange(row.time, midnight ? header : ephemlib::TableLines{});
  // The neighbours half a step away must lie in the same block.
  auto neighbour = [&](double offset) -> std::optional<EquatorialDirection> {
    const UniversalTime t{row.time.mjd + offset};
    // The block is tested and evaluated in theory time, while the Earth's orientation needs the
    // universal time `t`.
    const TheoryTime tt = run.offsets.ToTheory(t);
    if (!block.Contains(tt)) return std::nullopt;
    return TopocentricEquatorial(SiderealAt(t, run.earth_rotation), block.Position(tt), run.station,
                                 run.refraction);
  };
  const std::optional<EquatorialDirection> before = neighbour(-delta);
  const std::optional<EquatorialDirection> after = neighbour(delta);
  // A row closer than half a step to either end of its block is left out of the protocol, though
  // the other tables may show it.
  if (!before || !after) return;
  const std::optional<PassPoleResult> pole = PassPole(delta, *before, *after, r.now);
  if (!pole) return;
  if (r.letter == 'D' && run.condition != 'D') return;
  // Asked before Row, which reports a written row to the separators. Standing after all the tests,
  // the date and header are written only when a row follows them.
  if (protocol.AfterBlockChange()) {
    protocol.lines().push_back(" ");
    protocol.lines().push_back(DateText(row.time, false));
    ephemlib::Append(protocol.lines(), header);
  }
  // The rate is printed in arc seconds a second: 0.5 degrees a second appears as 1800.0.
  protocol.Row(" " + Clock(r.c) + "   " + Hms(ephemlib::HoursMinutesSeconds(r.now.hour_angle)) +
               "  " + SignedDms(ephemlib::SignedDegreesMinutesSeconds(r.now.declination)) + "  " +
               Hms(ephemlib::HoursMinutesSeconds(pole->hour_angle)) + "  " +
               SignedDms(ephemlib::SignedDegreesMinutesSeconds(pole->declination)) + "  " +
               SignedDms(ephemlib::SignedDegreesMinutesSeconds(pole->gamma)) + " " +
               FormatFixed(pole->rate * 3600.0, 8, 1) + "   " + std::string(1, r.letter));
}

}  // namespace

// Walks the blocks once for all tables, so the position, the view and the visibility letter of a
// row are computed a single time and shared.
TopocentricTables MakeTopocentricTables(const TopocentricRun& run, bool sky_path) {
  TableBuilder ephemeris, sky, protocol;
  const ephemlib::TableLines ephemeris_header = EphemerisHeader(), sky_header = SkyPathHeader(),
                             protocol_header = ProtocolHeader();
  // Half the output step in days: 60 s gives 30 / 86400, about 0.000347.
  const double delta = run.step_seconds / kSecondsPerDay * 0.5;
  ephemlib::WalkBlocks(
      run.approximation, run.offsets, run.start, run.end, run.step_seconds,
      [&](const ephemlib::WalkRow& row) {
        // The series is evaluated in theory time, but the station turns with the row's universal
        // time; the two must not be exchanged.
        const ephemlib::Vec3 p = row.block->Position(row.theory_time);
        const ephemlib::SiderealAngle s = SiderealAt(row.time, run.earth_rotation);
        const ephemlib::TopocentricView view =
            ephemlib::Topocentric(s, p, run.station, run.refraction);
        // Every table leaves out the rows below the minimum altitude.
        if (view.altitude < run.minimum_altitude) return;
        const ephemlib::Vec3 sun = ephemlib::SunDirection(row.theory_time.mjd);
        const char letter = ephemlib::VisibilityLetter(
            ephemlib::StationDaylight(sun, s, run.station), ephemlib::InEarthShadow(sun, p));
        const RowView r{row,
                        s,
                        p,
                        view,
                        sun,
                        letter,
                        ephemlib::MjdToCalendar(row.time.mjd),
                        TopocentricEquatorial(s, p, run.station, run.refraction)};
        EphemerisRow(ephemeris, run, r, ephemeris_header);
        if (sky_path) SkyPathRow(sky, run, r, sky_header);
        ProtocolRow(protocol, run, r, protocol_header, delta);
      },
      [&] {
        // Each table hears of every block change and puts in its own separator, since the three
        // may have written different rows of the block.
        ephemeris.BlockChange();
        if (sky_path) sky.BlockChange();
        protocol.BlockChange();
      });
  TopocentricTables tables;
  tables.ephemeris = ephemeris.Finish();
  // Without the request for it the sky path stays empty and does not even get the "no visibility"
  // lines.
  if (sky_path) tables.sky_path = sky.Finish();
  tables.protocol = protocol.Finish();
  return tables;
}

}  // namespace zelmor::ephem
