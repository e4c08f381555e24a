#include "ephem/pointing_tables.h"

#include <algorithm>
#include <cmath>

#include "common/console.h"
#include "common/fields.h"
#include "common/units.h"
#include "ephem/run_inputs.h"
#include "ephemlib/calendar.h"
#include "orbitlib/least_squares_inverse.h"

namespace zelmor::ephem {
namespace {

// The smallest lit share of the disc that the search tables print, in single precision.
constexpr double kLeastLitShare = Single(0.0005f);
static_assert(Bits(kLeastLitShare) == 0x3f40624de0000000);
// Above this mean motion (revolutions a day) the search steps by 15 s; below, the step is the
// largest of the list under a hundredth of the period.
constexpr double kFastestSearchedMotion = Single(14.1f);
constexpr double kSearchStepShare = Single(0.01f);
static_assert(Bits(kFastestSearchedMotion) == 0x402c333340000000);
static_assert(Bits(kSearchStepShare) == 0x3f847ae140000000);
constexpr double kHour = 1.0 / 24.0;
constexpr double kHalfSecond = 0.5 / kSecondsPerDay;  // days
// A passage is written with nine points or more, sampled at the search step or at the finer steps
// of the list below it, all whole seconds, down to one second. One that is above the minimum
// altitude too briefly for nine samples a second apart is written with those it has, when they
// are enough for its plane.
constexpr std::size_t kFewestKept = 9;
constexpr std::size_t kFewestFitted = 4;
constexpr int kSearchSteps[] = {1,   2,   5,   10,  15,   30,   60,   120,
                                180, 300, 600, 900, 1200, 1800, 2400, 3600};
// Blocks whose limits lie closer than this (days, about 0.1 ms) follow one another; the file gives
// their times to 1e-10 day, and the prognosis writes a shared limit once for both.
constexpr double kJoint = 1e-9;
// Moves of a culmination stage towards the higher side; the centre stays inside its span.
constexpr int kMostMoves = 20;
// The culmination's first stage steps by a fifth of the block, each later stage by a tenth of
// the last; in single precision.
constexpr double kFirstStageShare = Single(0.2f), kStageShrink = Single(0.1f);
static_assert(Bits(kFirstStageShare) == 0x3fc99999a0000000);
static_assert(Bits(kStageShrink) == 0x3fb99999a0000000);

// The satellite at one universal time, seen from the station. The samples of a passage, its
// rows, the culmination search and the velocity differences are all made of these.
struct Observation {
  ephemlib::Vec3 position;  // km, in the equatorial frame of `sidereal`
  ephemlib::SiderealAngle sidereal;
  ephemlib::TopocentricView view;
  ephemlib::Vec3 sun;
  char letter;  // the visibility letter
};

Observation Observe(const PointingRun& run, const ephemlib::ChebyshevBlock& block,
                    UniversalTime t) {
  const ephemlib::Vec3 p = block.Position(run.offsets.ToTheory(t));
  const ephemlib::SiderealAngle s = SiderealAt(t, run.earth_rotation);
  const ephemlib::Vec3 sun = ephemlib::SunDirection(t.mjd);
  return {p, s, ephemlib::Topocentric(s, p, run.station, run.refraction), sun,
          ephemlib::VisibilityLetter(ephemlib::StationDaylight(sun, s, run.station),
                                     ephemlib::InEarthShadow(sun, p))};
}

// Whether the tables keep the observation: high enough, and not in daylight when only the night
// is asked for.
bool Kept(const PointingRun& run, const Observation& o) {
  if (o.view.altitude < run.minimum_altitude) return false;
  return run.condition != 'N' || o.letter != 'D';
}

double PhaseCosine(const PointingRun& run, const Observation& o) {
  return ephemlib::PhaseAngleCosine(o.sidereal, o.position, run.station, o.sun);
}

double MinuteFloor(double mjd) {
  const double whole = std::floor(mjd);
  return whole + std::floor((mjd - whole) * 1440.0) / 1440.0;
}

std::string Word(char letter) {
  switch (letter) {
    case 'N':
      return "Night   ";
    case 'T':
      return "TwiLight";
    case 'S':
      return "Shadow  ";
    default:
      return "Day     ";
  }
}

std::string Clock3(const ephemlib::CalendarTime& c) {
  return FormatInt(c.hour, 3) + FormatInt(c.minute, 3) + FormatInt(c.second, 3);
}

// The time with its seconds to 0.01 s, split from the moment rounded to that, so that the printed
// time is the moment of the direction printed with it.
struct PreciseTime {
  ephemlib::CalendarTime date;
  std::string clock;
};
PreciseTime ClockReal(double mjd) {
  const double centiseconds = std::round((mjd - std::floor(mjd)) * (100.0 * kSecondsPerDay));
  const long whole = static_cast<long>(centiseconds);
  PreciseTime t{ephemlib::MjdToCalendar(std::floor(mjd) + 0.5), ""};
  long rest = whole;
  if (rest >= 8640000) {
    t.date = ephemlib::MjdToCalendar(std::floor(mjd) + 1.5);
    rest -= 8640000;
  }
  t.clock = FormatInt(rest / 360000, 4) + "h" + FormatInt(rest / 6000 % 60, 3) + "m" +
            FormatFixed((rest % 6000) / 100.0, 6, 2) + "s";
  return t;
}

ephemlib::TableLines DateLines(UniversalTime t) {
  return {" ", DateText(t, true), ""};
}

ephemlib::TableLines PlaneLines(const PassPlane& plane) {
  return {" A0=" + FormatFixed(plane.pole_azimuth, 7, 2) +
              "   H0=" + FormatFixed(plane.pole_altitude, 6, 2) + "   B0=" +
              FormatFixed(plane.mean_distance, 6, 2) + "   setting  Speed  (-45, 0, +45)",
          std::string(38, ' ') + "/Deg/Sec/ /Deg/Sec/ /Deg/Sec/",
          std::string(38, ' ') + FormatFixed(plane.speeds[0], 7, 3) + "   " +
              FormatFixed(plane.speeds[1], 7, 3) + "   " + FormatFixed(plane.speeds[2], 7, 3),
          ""};
}

ephemlib::TableLines SearchHeader(bool with_phase) {
  return {std::string(" ") + " h  m  s" + " " + "    Gamma     Beta" +
              "   2*Distance     Azimut  Altitude" + "  " + (with_phase ? "   Phase" : "   Magn.") +
              "  " + "Vis.",
          std::string(10, ' ') + "in Degree   Degree" +
              (with_phase ? "     in ms     in Degree    Degree        %"
                          : "     in ms     in Degree    Degree        m"),
          ""};
}

ephemlib::TableLines OutputHeader() {
  return {
      " ",
      std::string("  h  m  s       Azimut  Altitude      ") + " Distance     Phase   Visibility",
      std::string("             in Degree    Degree      ") + "    in km     angle    condition",
      ""};
}

// The velocities of the satellite in the horizon system (North, West, up) and in the Earth-fixed
// system, km/s, as differences over one second.
struct Velocities {
  ephemlib::Vec3 horizon, earth_fixed;
};

ephemlib::Vec3 HorizonPosition(double range, double altitude, double azimuth) {
  const double h = altitude / kDegreesPerRadian, a = azimuth / kDegreesPerRadian;
  return {range * std::cos(a) * std::cos(h), -range * std::sin(a) * std::cos(h),
          range * std::sin(h)};
}

Velocities NumericVelocity(const ephemlib::ChebyshevBlock& block, const PointingRun& run,
                           UniversalTime t) {
  ephemlib::Vec3 horizon[2], fixed[2];
  for (int i = 0; i < 2; ++i) {
    const Observation o = Observe(run, block, {t.mjd + (i == 0 ? -kHalfSecond : kHalfSecond)});
    horizon[i] = HorizonPosition(o.view.range, o.view.altitude, o.view.azimuth);
    fixed[i] = o.sidereal.EarthFixed(o.position);
  }
  Velocities result;
  for (int k = 0; k < 3; ++k) {
    result.horizon[k] = horizon[1][k] - horizon[0][k];
    result.earth_fixed[k] = fixed[1][k] - fixed[0][k];
  }
  return result;
}

std::string StateRow(const ephemlib::CalendarTime& c, const ephemlib::Vec3& position,
                     const ephemlib::Vec3& velocity, const std::string& word) {
  std::string row;
  row.reserve(112);
  row += ' ';
  row += FormatInt(c.year, 4);
  row += FormatInt(c.month, 3);
  row += FormatInt(c.day, 3);
  row += FormatInt(c.hour, 4);
  row += FormatInt(c.minute, 3);
  row += FormatInt(c.second, 3);
  for (double v : position) row += FormatFixed(v, 13, 3);
  for (double v : velocity) row += FormatFixed(v, 13, 6);
  row += "  ";
  row += word;
  return row;
}

// Approximation blocks that follow one another without a gap: the pieces into which the
// prognosis cuts the passage of a satellite that never sets, or the slices of a slow satellite.
// A pass runs on across their limits. The samples and rows lie on a grid of whole seconds counted
// from 0 h of the day of the first block, each time formed in one rounding from its second.
class BlockChain {
 public:
  BlockChain(const PointingRun& run, const ephemlib::ChebyshevBlock& block) : run_(run) {
    Add(block);
    day_ = std::floor(starts_.front());
    origin_ = static_cast<long>(std::floor((starts_.front() - day_) * 1440.0)) * 60;
  }
  /// Adds the block when it starts where the chain ends.
  bool Join(const ephemlib::ChebyshevBlock& block) {
    if (std::fabs(run_.offsets.ToUniversal(block.start()).mjd - last()) > kJoint) return false;
    Add(block);
    return true;
  }
  double first() const { return starts_.front(); }
  double last() const { return ends_.back(); }
  /// The block holding t, the first or the last one outside the chain.
  const ephemlib::ChebyshevBlock& At(double mjd) const {
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), mjd);
    const std::size_t i =
        next == starts_.begin() ? 0 : static_cast<std::size_t>(next - starts_.begin()) - 1;
    return *blocks_[i];
  }
  const ephemlib::ChebyshevBlock& front() const { return *blocks_.front(); }
  /// The first block's start floored to a whole minute, in seconds of the grid: where the samples
  /// of every step start.
  long origin() const { return origin_; }
  UniversalTime Time(long second) const {
    return {day_ + static_cast<double>(second) / kSecondsPerDay};
  }
  /// The second of the grid nearest to t.
  long Second(double mjd) const { return std::lround((mjd - day_) * kSecondsPerDay); }

 private:
  void Add(const ephemlib::ChebyshevBlock& block) {
    blocks_.push_back(&block);
    starts_.push_back(run_.offsets.ToUniversal(block.start()).mjd);
    ends_.push_back(run_.offsets.ToUniversal(block.end()).mjd);
  }
  const PointingRun& run_;
  std::vector<const ephemlib::ChebyshevBlock*> blocks_;
  std::vector<double> starts_, ends_;  // universal time
  double day_ = 0;
  long origin_ = 0;
};

Observation Observe(const PointingRun& run, const BlockChain& chain, UniversalTime t) {
  return Observe(run, chain.At(t.mjd), t);
}

// One sample of the grid.
struct Sample {
  UniversalTime time;
  Observation seen;
};

// The samples at a step (whole seconds) from `lo` to `hi` (universal time) on the chain's grid.
std::vector<Sample> SampleSpan(const PointingRun& run, const BlockChain& chain, double lo,
                               double hi, int step) {
  std::vector<Sample> samples;
  long k = std::max(0L, (chain.Second(lo) - chain.origin()) / step - 1);
  for (;; ++k) {
    const UniversalTime t = chain.Time(chain.origin() + k * step);
    if (t.mjd > hi) break;
    if (t.mjd < lo) continue;
    samples.push_back({t, Observe(run, chain, t)});
  }
  return samples;
}

// The kept samples of a span as the points of a passage.
std::vector<PassPoint> PassPoints(const PointingRun& run, const BlockChain& chain,
                                  const std::vector<Sample>& samples) {
  std::vector<PassPoint> points;
  for (const Sample& s : samples) {
    if (!Kept(run, s.seen)) continue;
    const ephemlib::TopocentricView& v = s.seen.view;
    points.push_back({s.time, v.altitude, v.azimuth, v.range,
                      RoundTripSeconds(chain.At(s.time.mjd), run, s.time) * 1000.0, s.seen.letter,
                      PhaseCosine(run, s.seen)});
  }
  return points;
}

// The highest apparent altitude between `lo` and `hi`, sought from `centre` by parabolas through
// three samples in four stages of decreasing spacing, each stage shifting its centre towards the
// higher side until the middle sample is the highest. It never leaves the span: a pass that
// climbs all the way culminates at its end.
Culmination RefineCulmination(const PointingRun& run, const BlockChain& chain, double lo,
                              double centre, double hi) {
  double h = (hi - lo) * kFirstStageShare * 10.0;
  double m = centre;
  for (int stage = 0; stage < 4; ++stage) {
    h *= kStageShrink;
    double y1, y2, y3;
    for (int moves = 0;; ++moves) {
      y1 = Observe(run, chain, {m - h}).view.altitude;
      y2 = Observe(run, chain, {m}).view.altitude;
      y3 = Observe(run, chain, {m + h}).view.altitude;
      if (moves == kMostMoves) break;
      if (y1 > y2 && m - h >= lo) {
        m -= h;
      } else if (y3 > y2 && m + h <= hi) {
        m += h;
      } else {
        break;
      }
    }
    // The vertex of the parabola through the three samples, when they bend downwards.
    const double curvature = y1 + y3 - 2.0 * y2;
    if (curvature < 0.0) m -= h * (y3 - y1) / (2.0 * curvature);
    m = std::clamp(m, lo, hi);
  }
  const ephemlib::TopocentricView top = Observe(run, chain, {m}).view;
  return {{m}, top.altitude, top.azimuth, top.range};
}

// The culmination of a written passage: the highest point between its first and its last row,
// sought around its highest sample.
Culmination PassCulmination(const PointingRun& run, const BlockChain& chain,
                            const std::vector<PassPoint>& points) {
  std::size_t m = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].altitude > points[m].altitude) m = i;
  }
  const double lo = points[m == 0 ? 0 : m - 1].time.mjd;
  const double hi = points[std::min(m + 1, points.size() - 1)].time.mjd;
  return RefineCulmination(run, chain, lo, points[m].time.mjd, hi);
}

// The passage's opening lines: the date, the culmination and the plane of the passage, then the
// header of the search rows.
void WritePassageHead(PointingTables& out, const PointingRun& run, const Culmination& top,
                      const std::vector<PassPoint>& points, const PassPlane& plane) {
  const bool with_phase = run.magnitude > 50.0;
  ephemlib::Append(out.pointing, DateLines(points.front().time));
  if (run.hour_earlier)
    ephemlib::Append(out.hour_earlier, DateLines({points.front().time.mjd - kHour}));
  const PreciseTime tk = ClockReal(top.time.mjd);
  console::Overprint(std::string(6, ' ') + "culmination : date" + FormatInt(tk.date.day, 3) + "." +
                     FormatInt(tk.date.month, 2) + "." + FormatInt(tk.date.year, 4) +
                     "  TK=" + tk.clock + "  HK=" + FormatFixed(top.altitude, 6, 2));
  const std::string direction = " AK=" + FormatFixed(top.azimuth, 10, 5) +
                                "   HK=" + FormatFixed(top.altitude, 10, 5) + " (in degree)";
  ephemlib::Append(out.pointing,
                   {" culmination  TK=" + tk.clock, "",
                    direction + "   RoK=" + FormatFixed(top.range, 10, 3) + " (in km)", ""});
  if (run.hour_earlier) {
    ephemlib::Append(out.hour_earlier, {" culmination  TK=" + ClockReal(top.time.mjd - kHour).clock,
                                        "", direction, ""});
  }
  ephemlib::Append(out.pointing, PlaneLines(plane));
  ephemlib::Append(out.pointing, SearchHeader(with_phase));
  if (run.hour_earlier) {
    ephemlib::Append(out.hour_earlier, PlaneLines(plane));
    ephemlib::Append(out.hour_earlier, SearchHeader(with_phase));
  }
}

// The search rows: the place along and across the plane, the round trip, the direction and the
// phase or the magnitude of each sample.
void WriteSearchRows(PointingTables& out, const PointingRun& run,
                     const std::vector<PassPoint>& points, const PassPlane& plane) {
  const bool with_phase = run.magnitude > 50.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PassPoint& point = points[i];
    double f = (1.0 + point.phase_cosine) * 0.5;
    if (f < kLeastLitShare) f = kLeastLitShare;
    const double range = point.range;
    std::string tail;
    if (with_phase) {
      tail = "  " + FormatInt(static_cast<long>((f + ephemlib::kLitShareRounding) * 100.0), 7) +
             "     " + std::string(1, point.letter);
    } else {
      const float magnitude =
          static_cast<float>(run.magnitude + 2.5 * std::log10(range * range / f) - 15.75);
      tail = "  " + FormatFixed(magnitude, 8, 1) + "    " + std::string(1, point.letter);
    }
    const std::string body =
        " " + FormatFixed(plane.gamma[i], 9, 2) + FormatFixed(plane.beta[i], 9, 2) +
        FormatFixed(point.round_trip, 12, 5) + FormatFixed(point.azimuth, 12, 4) +
        FormatFixed(point.altitude, 10, 4) + tail;
    out.pointing.push_back(Clock3(ephemlib::MjdToCalendar(point.time.mjd)) + body);
    if (run.hour_earlier)
      out.hour_earlier.push_back(Clock3(ephemlib::MjdToCalendar(point.time.mjd - kHour)) + body);
  }
}

// The output rows, which run on the whole seconds of the output step from one search step before
// the first point to one after the last, inside the chain only.
void WriteOutputRows(PointingTables& out, const PointingRun& run, const BlockChain& chain,
                     const std::vector<PassPoint>& points, int step) {
  const long origin = chain.Second(points.front().time.mjd) - step;
  const double stop = points.back().time.mjd + step / kSecondsPerDay;
  for (long k = 0;; ++k) {
    const UniversalTime t = chain.Time(origin + k * run.step_seconds);
    if (t.mjd > stop) break;
    if (t.mjd < chain.first() || t.mjd > chain.last()) continue;
    const ephemlib::ChebyshevBlock& block = chain.At(t.mjd);
    const Observation o = Observe(run, block, t);
    if (!Kept(run, o)) continue;
    const ephemlib::TopocentricView& v = o.view;
    const double c = PhaseCosine(run, o);
    const double phase = std::atan2(std::sqrt(std::fabs(1.0 - c * c)), c) * kDegreesPerRadian;
    const ephemlib::CalendarTime ctime = ephemlib::MjdToCalendar(t.mjd);
    const std::string seen = " " + FormatFixed(v.azimuth, 12, 4) + FormatFixed(v.altitude, 10, 4) +
                             FormatFixed(v.range, 15, 5) + FormatFixed(phase, 10, 3) + "     ";
    out.pointing.push_back(Clock3(ctime) + seen + Word(o.letter));
    const Velocities velocity = NumericVelocity(block, run, t);
    out.topocentric.push_back(StateRow(ctime, HorizonPosition(v.range, v.altitude, v.azimuth),
                                       velocity.horizon, Word(o.letter)));
    out.geocentric.push_back(
        StateRow(ctime, o.sidereal.EarthFixed(o.position), velocity.earth_fixed, Word(o.letter)));
    if (run.hour_earlier) {
      const UniversalTime t3{t.mjd - kHour};
      const ephemlib::Daylight daylight = ephemlib::StationDaylight(
          ephemlib::SunDirection(t3.mjd), SiderealAt(t3, run.earth_rotation), run.station);
      out.hour_earlier.push_back(Clock3(ephemlib::MjdToCalendar(t3.mjd)) + seen +
                                 Word(ephemlib::VisibilityLetter(daylight, false)) + "  image");
    }
  }
}

void WritePassage(PointingTables& out, const PointingRun& run, const BlockChain& chain,
                  const std::vector<PassPoint>& points, int step) {
  const PassPlane plane = FitPassPlane(points);
  out.passes += 1;
  WritePassageHead(out, run, PassCulmination(run, chain, points), points, plane);
  WriteSearchRows(out, run, points, plane);
  ephemlib::Append(out.pointing, OutputHeader());
  if (run.hour_earlier) ephemlib::Append(out.hour_earlier, OutputHeader());
  WriteOutputRows(out, run, chain, points, step);
}

// The next finer step of the list, or 0 below one second.
int FinerStep(int step) {
  int finer = 0;
  for (int s : kSearchSteps) {
    if (s < step) finer = s;
  }
  return finer;
}

// Where the passes of a chain lie, from its samples at the search step: each run of samples at
// or above the minimum altitude, and each highest sample below it between which and its
// neighbours the satellite rises above the minimum after all. A span reaches from the sample
// before to the sample after (or to the chain's limits), and holds the whole pass when the
// altitude has one summit there.
struct PassSpan {
  double lo, hi;
};
std::vector<PassSpan> FindPasses(const PointingRun& run, const BlockChain& chain,
                                 const std::vector<Sample>& samples) {
  std::vector<PassSpan> spans;
  const std::size_t n = samples.size();
  auto altitude = [&](std::size_t i) { return samples[i].seen.view.altitude; };
  auto before = [&](std::size_t i) { return i == 0 ? chain.first() : samples[i - 1].time.mjd; };
  auto after = [&](std::size_t i) { return i + 1 == n ? chain.last() : samples[i + 1].time.mjd; };
  if (n == 0) {
    const Culmination top = RefineCulmination(run, chain, chain.first(),
                                              0.5 * (chain.first() + chain.last()), chain.last());
    if (Kept(run, Observe(run, chain, top.time))) spans.push_back({chain.first(), chain.last()});
    return spans;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (altitude(i) >= run.minimum_altitude) {
      std::size_t j = i;
      while (j + 1 < n && altitude(j + 1) >= run.minimum_altitude) ++j;
      spans.push_back({before(i), after(j)});
      i = j;
      continue;
    }
    const bool summit = (i == 0 || altitude(i - 1) <= altitude(i)) &&
                        (i + 1 == n || altitude(i + 1) <= altitude(i));
    if (!summit) continue;
    const Culmination top = RefineCulmination(run, chain, before(i), samples[i].time.mjd, after(i));
    if (Kept(run, Observe(run, chain, top.time))) spans.push_back({before(i), after(i)});
  }
  return spans;
}

}  // namespace

double RoundTripSeconds(const ephemlib::ChebyshevBlock& block, const PointingRun& run,
                        UniversalTime t) {
  // Each leg is solved by fixed-point steps, each of which gains about six orders of magnitude
  // (the ratio of the speeds to that of light): three of them reach well below a picosecond.
  constexpr int kIterations = 4;
  auto distance = [](const ephemlib::Vec3& a, const ephemlib::Vec3& b) {
    return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]);
  };
  auto later = [&](double seconds) { return UniversalTime{t.mjd + seconds / kSecondsPerDay}; };
  const ephemlib::Vec3 fired = run.station.Equatorial(SiderealAt(t, run.earth_rotation));
  ephemlib::Vec3 met = block.Position(run.offsets.ToTheory(t));
  double up = 0.0;
  for (int i = 0; i < kIterations; ++i) {
    up = distance(met, fired) / kSpeedOfLight;
    met = block.Position(run.offsets.ToTheory(later(up)));
  }
  up = distance(met, fired) / kSpeedOfLight;
  double down = up;
  for (int i = 0; i < kIterations; ++i)
    down = distance(run.station.Equatorial(SiderealAt(later(up + down), run.earth_rotation)), met) /
           kSpeedOfLight;
  return up + down;
}

int SearchStepSeconds(double n) {
  if (n > kFastestSearchedMotion) return 15;
  const long limit = static_cast<long>((1440.0 / n) * kSearchStepShare * 60.0);
  int step = kSearchSteps[0];
  for (int s : kSearchSteps) {
    if (s <= limit) step = s;
  }
  return step;
}

PassPlane FitPassPlane(const std::vector<PassPoint>& points) {
  PassPlane plane;
  const std::size_t n = points.size();
  if (n < 4) return plane;
  std::vector<double> U(n), V(n), W(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double h = points[i].altitude / kDegreesPerRadian,
                 a = points[i].azimuth / kDegreesPerRadian;
    U[i] = std::cos(h) * std::cos(a);
    V[i] = std::cos(h) * std::sin(a);
    W[i] = std::sin(h);
  }
  double suu = 0, suv = 0, svv = 0, suw = 0, svw = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double du = U[i] - U[i - 1], dv = V[i] - V[i - 1], dw = W[i] - W[i - 1];
    suu += du * du;
    suv += du * dv;
    svv += dv * dv;
    suw += du * dw;
    svw += dv * dw;
  }
  const double d = suu * svv - suv * suv;
  if (!(std::fabs(d) > 0.0)) return plane;
  const double p = (suw * svv - svw * suv) / d, q = (suu * svw - suv * suw) / d;
  const double pz = 1.0 / std::sqrt(p * p + q * q + 1.0), pn = p * pz, pe = q * pz;
  const double r = std::hypot(pn, pe);
  if (!(r > 0.0)) return plane;
  plane.pole_altitude = std::atan2(pz, r) * kDegreesPerRadian;
  plane.pole_azimuth = std::atan2(pe / r, pn / r) * kDegreesPerRadian;
  if (plane.pole_azimuth < 0.0) plane.pole_azimuth += 360.0;
  double b0 = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = U[i] * pn + V[i] * pe - W[i] * pz;
    const double beta = std::atan2(x, std::sqrt(std::fabs(1.0 - x * x)));
    plane.beta.push_back(beta * kDegreesPerRadian);
    b0 += beta;
  }
  b0 /= static_cast<double>(n);
  plane.mean_distance = b0 * kDegreesPerRadian;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = ((V[i] * pn - U[i] * pe) / r) / std::cos(b0);
    plane.gamma.push_back(std::atan2(x, std::sqrt(std::fabs(1.0 - x * x))) * kDegreesPerRadian);
  }
  orbitlib::Matrix normal(3, 3);
  double rhs[3] = {0, 0, 0};
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double dt = (points[i + 1].time.mjd - points[i - 1].time.mjd) * kSecondsPerDay;
    const double speed = (plane.gamma[i + 1] - plane.gamma[i - 1]) / dt;
    const double g = plane.gamma[i] / kDegreesPerRadian;
    const double f[3] = {1.0, g, g * g};
    for (int j = 0; j < 3; ++j) {
      rhs[j] += f[j] * speed;
      for (int k = 0; k < 3; ++k) normal(j, k) += f[j] * f[k];
    }
  }
  const orbitlib::ColumnSelection inverse = orbitlib::SelectIndependentColumns(normal, 1e-8);
  double k[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j) {
    for (int m = 0; m < 3; ++m) k[j] += inverse.inverse(j, m) * rhs[m];
  }
  const double at[3] = {-45.0 / kDegreesPerRadian, 0.0, 45.0 / kDegreesPerRadian};
  for (int j = 0; j < 3; ++j) {
    const double v = k[0] + k[1] * at[j] + k[2] * at[j] * at[j];
    plane.speeds[j] = std::isfinite(v) ? v : 0.0;
  }
  return plane;
}

PointingTables PointingEphemerisLoop(const PointingRun& run) {
  PointingTables out;
  const int search = SearchStepSeconds(run.mean_motion);
  const std::vector<ephemlib::ChebyshevBlock>& blocks = run.approximation.blocks;
  // A passage is asked for when the block of its first point starts before the requested end,
  // and the block of its last point ends after the requested start; the blocks are walked in
  // chains of those that follow one another without a gap.
  auto starts_late = [&](const ephemlib::ChebyshevBlock& b) {
    return MinuteFloor(run.offsets.ToUniversal(b.start()).mjd) - search / kSecondsPerDay >
           run.end.mjd;
  };
  auto ends_early = [&](const ephemlib::ChebyshevBlock& b) {
    return run.offsets.ToUniversal(b.end()).mjd < run.start.mjd;
  };
  for (std::size_t i = 0; i < blocks.size();) {
    BlockChain chain(run, blocks[i]);
    for (++i; i < blocks.size() && chain.Join(blocks[i]);) ++i;
    if (starts_late(chain.front())) break;
    if (chain.last() < run.start.mjd) continue;
    const std::vector<Sample> samples = SampleSpan(run, chain, chain.first(), chain.last(), search);
    for (const PassSpan& span : FindPasses(run, chain, samples)) {
      // A passage with too few points is sampled again at the finer steps until it has them.
      int step = search;
      std::vector<Sample> within;
      for (const Sample& s : samples) {
        if (s.time.mjd >= span.lo && s.time.mjd <= span.hi) within.push_back(s);
      }
      std::vector<PassPoint> points = PassPoints(run, chain, within);
      while (points.size() < kFewestKept && FinerStep(step) > 0) {
        step = FinerStep(step);
        points = PassPoints(run, chain, SampleSpan(run, chain, span.lo, span.hi, step));
      }
      if (points.size() < kFewestFitted) continue;
      if (starts_late(chain.At(points.front().time.mjd))) break;
      if (ends_early(chain.At(points.back().time.mjd))) continue;
      WritePassage(out, run, chain, points, step);
    }
  }
  if (out.passes == 0) {
    const ephemlib::TableLines none{" ", std::string(10, ' ') + "no visibility"};
    ephemlib::Append(out.pointing, none);
    ephemlib::Append(out.topocentric, none);
    if (run.hour_earlier) ephemlib::Append(out.hour_earlier, none);
  }
  return out;
}

}  // namespace zelmor::ephem
