/*
 * Reads satellite positions and velocities from pairs of fixed-column text lines and turns one
 * pair into mean elements for the start of a theory. CollectVectorPairs finds the pairs,
 * PairsOfFirstSatellite narrows them to one satellite in order of time, and ConvertInitialVectors
 * converts a chosen pair and makes an observation record of each pair it is given. The input is in
 * metres in a frame turning with the Earth; the elements are computed from kilometres in a frame
 * that does not turn.
 */
#include "driver/elements/initial_vectors.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "common/earth_model.h"
#include "common/errors.h"
#include "common/fields.h"
#include "common/time.h"
#include "driver/astro.h"
#include "driver/elements/conversions.h"

namespace zelmor::driver {
namespace {

constexpr double kEarthRotation = kGrs80EarthRotation;

// `first` is a column counted from 1. The line must reach that column, since substr throws beyond
// the end; IsInitialVectorLine tests the length before it calls this.
std::optional<double> Field(std::string_view line, std::size_t first, std::size_t width,
                            bool integer) {
  std::string_view text = line.substr(first - 1, width);
  const auto a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return std::nullopt;
  text.remove_prefix(a);
  if (text.find(' ') != std::string_view::npos) return std::nullopt;  // a blank inside
  try {
    if (integer) return static_cast<double>(ParseIntField(text));
    // The characters allowed in a line include lone signs and points, so a field such as "-" or
    // "." is refused here for want of a digit.
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return ParseRealField(text, 0);
  } catch (const FieldError&) {
    return std::nullopt;
  }
}

struct Layout {
  std::size_t first, width;
  bool integer;
};
// Year, month, day, hour, minute, seconds, then x, y and z. The last field covers columns 59 to
// 76, which is why a line needs at least 76 characters.
constexpr Layout kKind1[] = {{1, 5, true},    {6, 3, true},    {9, 3, true},
                             {12, 3, true},   {15, 3, true},   {18, 5, false},
                             {23, 18, false}, {41, 18, false}, {59, 18, false}};
// Satellite number, two whole numbers that are checked but not stored, then the three velocities.
// Columns 18 to 22 belong to no field.
constexpr Layout kKind2[] = {{1, 5, true},    {6, 6, true},    {12, 6, true},
                             {23, 18, false}, {41, 18, false}, {59, 18, false}};

}  // namespace

bool IsInitialVectorLine(int kind, std::string_view line) {
  if (line.size() < 76) return false;
  for (char c : line) {
    // Letters and tabs rule a line out, so a number with an exponent letter does not fit either.
    if (!(c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
  }
  const std::span<const Layout> fields =
      kind == 1 ? std::span<const Layout>(kKind1) : std::span<const Layout>(kKind2);
  for (const Layout& f : fields) {
    if (!Field(line, f.first, f.width, f.integer)) return false;
  }
  return true;
}

double VectorPair::Epoch() const {
  return CalendarToMjd(day, month, year, hour, minute, seconds);
}

std::vector<VectorPair> CollectVectorPairs(const TextFile& file) {
  std::vector<VectorPair> pairs;
  // Written as i + 1 < size because size - 1 would wrap round to a huge number for an empty file.
  for (std::size_t i = 0; i + 1 < file.lines.size(); ++i) {
    const std::string& a = file.lines[i];
    if (!IsInitialVectorLine(1, a)) continue;
    const std::string& b = file.lines[i + 1];
    ++i;  // the line after a kind-1 line goes with it, whether it fits or not
    if (!IsInitialVectorLine(2, b)) continue;
    // Dereferences without a test: both lines have passed IsInitialVectorLine, which reads the
    // same fields in the same way.
    auto f = [](const std::string& line, const Layout& l) {
      return *Field(line, l.first, l.width, l.integer);
    };
    VectorPair p;
    p.year = static_cast<int>(f(a, kKind1[0]));
    p.month = static_cast<int>(f(a, kKind1[1]));
    p.day = static_cast<int>(f(a, kKind1[2]));
    p.hour = static_cast<int>(f(a, kKind1[3]));
    p.minute = static_cast<int>(f(a, kKind1[4]));
    p.seconds = f(a, kKind1[5]);
    p.x = f(a, kKind1[6]);
    p.y = f(a, kKind1[7]);
    p.z = f(a, kKind1[8]);
    p.satellite = static_cast<long>(f(b, kKind2[0]));
    p.vx = f(b, kKind2[3]);
    p.vy = f(b, kKind2[4]);
    p.vz = f(b, kKind2[5]);
    // A line that does not fit the layout is passed over, but a pair that fits and has an
    // impossible epoch ends the whole reading.
    if (!IsCalendarDate(p.day, p.month, p.year) || !IsTimeOfDay(p.hour, p.minute, p.seconds)) {
      throw InputError(file.name, static_cast<int>(i), "the epoch is no calendar date and time");
    }
    pairs.push_back(p);
  }
  return pairs;
}

std::vector<VectorPair> PairsOfFirstSatellite(std::vector<VectorPair> pairs) {
  if (pairs.empty()) return pairs;
  // The satellite is the first in the file, not the earliest in time, so it must be taken before
  // the sort. Pairs of equal epoch keep their file order.
  const long satellite = pairs.front().satellite;
  std::erase_if(pairs, [&](const VectorPair& p) { return p.satellite != satellite; });
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const VectorPair& a, const VectorPair& b) { return a.Epoch() < b.Epoch(); });
  return pairs;
}

std::string VectorSatelliteName(long number) {
  struct Known {
    long number;
    const char* name;
  };
  static constexpr Known kKnown[] = {{317, "     BE-C"},  {525, " Etalon-1"},  {4146, " Etalon-2"},
                                     {8501, "    GFO-1"}, {1155, " Lageos-1"}, {5986, " Lageos-2"},
                                     {1134, "Starlette"}, {643, "   Stella"},  {2301, "   SunSat"},
                                     {8801, "  WestRac"}, {1500, "   AJISAI"}, {4377, "    Topex"}};
  for (const Known& k : kKnown) {
    if (k.number == number) return k.name;
  }
  return FormatInt(number, 6);
}

std::string VectorSatelliteCode(long number) {
  std::string code = FormatInt(number, 4);
  std::replace(code.begin(), code.end(), ' ', '0');
  // A number of more than four digits keeps its last four, so that the code stays a code.
  if (code.size() > 4 || code.find('*') != std::string::npos) {
    // 12345 gives 2345 and 10005 gives 5, which the next line fills up to 0005. Shorter numbers
    // such as 317 have become 0317 above.
    code = std::to_string(std::labs(number) % 10000);
    code.insert(0, 4 - code.size(), '0');
  }
  return code;
}

VectorStart ConvertInitialVectors(const VectorPair& p, const std::vector<VectorPair>& pairs,
                                  double magnitude, const EarthRotationTable& earth_rotation) {
  VectorStart out;
  out.code = VectorSatelliteCode(p.satellite);
  const double epoch = p.Epoch();
  const EarthOrientation ut1 = earth_rotation.At(UniversalTime{epoch}).orientation;
  // The Earth's rotation follows UT1, so the difference is taken off the UTC epoch before the
  // sidereal angle is formed.
  const double theta = GreenwichSiderealAngle(epoch - ut1.utc_minus_ut1_days);
  const double c = std::cos(theta), s = std::sin(theta);
  StateVector state;
  state.x = (p.x * c - p.y * s) * 0.001;
  state.y = (p.x * s + p.y * c) * 0.001;
  state.z = p.z * 0.001;
  // Besides turning the vector, this adds the speed of the rotating frame itself, about 0.51 km/s
  // at 7000 km from the axis. It uses state.x and state.y, already turned and in kilometres, so
  // the position has to be computed first.
  state.vx = (p.vx * c - p.vy * s) * 0.001 - kEarthRotation * state.y;
  state.vy = (p.vx * s + p.vy * c) * 0.001 + kEarthRotation * state.x;
  state.vz = p.vz * 0.001;
  const MeanOrbit orbit = OsculatingToMean(state);
  MeanElements& e = out.elements;
  // Overwrites the whole structure, so the name, magnitude and epoch have to be set afterwards.
  e = ElementsOf(orbit);
  e.name = VectorSatelliteName(p.satellite);
  e.magnitude = magnitude;
  e.epoch_mjd = epoch;
  // The same order as the SAO labels and ParseSaoValues.
  out.values = {FormatFixed(e.epoch_mjd, 13, 6),    FormatFixed(e.perigee, 13, 6),
                FormatFixed(e.node, 13, 6),         FormatFixed(e.inclination, 13, 6),
                FormatFixed(e.eccentricity, 13, 9), FormatFixed(e.mean_anomaly, 13, 8),
                FormatFixed(e.mean_motion, 13, 8),  FormatFixed(e.drift, 13, 9)};
  // Numbers outside the 16-bit range are recorded as station 0.
  const int station =
      (p.satellite >= -32768 && p.satellite <= 32767) ? static_cast<int>(p.satellite) : 0;
  for (const VectorPair& q : pairs) {
    ObservationRecord r;
    r.time = q.Epoch();
    // The records keep the vectors as read, in metres and in the turning frame, with the velocity
    // in the station's place.
    r.measurement = {q.x, q.y, q.z};
    r.station = {q.vx, q.vy, q.vz};
    r.station_number = station;
    r.kind = -1;
    out.records.push_back(r);
  }
  return out;
}

}  // namespace zelmor::driver
