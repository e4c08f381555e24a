/*
 * Turns the theory data and the station request into fixed-width text lines. SummarizeElements
 * does the choice of set and the unit conversions, so that ElementBlock only formats; the other
 * builders read the request directly or return fixed wording. Each returns its own list, and
 * Append joins them in the order the caller chooses.
 */
#include "ephemlib/table_headers.h"

#include <cmath>
#include <iterator>

#include "common/fields.h"
#include "common/units.h"

namespace zelmor::ephemlib {
namespace {

// Cuts as well as fills: at width 20 a name of 25 characters loses its last five, one of 8 gains
// twelve blanks.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string DayText(const CalendarDay& day) {
  return FormatInt(day.day, 2) + "." + FormatInt(day.month, 2) + "." +
         FormatInt(RequestYear(day.year), 4);
}

}  // namespace

ElementSummary SummarizeElements(const TheoryDataFile& data) {
  const TheoryElements& e = data.CurrentElements();
  // The parameters have to come from the same set as the elements above, or the printed angles and
  // rates would belong to different orbits.
  const TheoryParameters& p = data.improved ? data.improved->parameters : data.parameters;
  ElementSummary s;
  s.name = Padded(data.name, 20);
  s.epoch = e.epoch_mjd;
  s.perigee = e.perigee * kDegreesPerRadian;
  // From radians a second to degrees a day: 1e-7 becomes 0.00864 radians a day, printed as about
  // 0.495.
  s.perigee_rate = p[parameter::kPerigeeRate] * kSecondsPerDay * kDegreesPerRadian;
  s.node = e.node * kDegreesPerRadian;
  s.node_rate = p[parameter::kNodeRate] * kSecondsPerDay * kDegreesPerRadian;
  // Both sine and cosine are needed to keep the quadrant: 0.5 and -0.866 give 150 degrees, where
  // the sine alone would give 30.
  s.inclination =
      std::atan2(p[parameter::kSinInclination], p[parameter::kCosInclination]) * kDegreesPerRadian;
  s.eccentricity = p[parameter::kEccentricity];
  // Through degrees to revolutions: an anomaly of pi becomes 180, then 0.5.
  s.mean_anomaly = e.mean_anomaly * kDegreesPerRadian / 360.0;
  s.mean_motion = e.mean_motion;
  // Only the drift is held in radians; the mean motion above is already in revolutions and is
  // copied as it stands.
  s.drift = e.drift / kTwoPi;
  return s;
}

TableLines ElementBlock(const ElementSummary& e, bool hour_earlier) {
  TableLines lines;
  lines.push_back(" ");
  // Both lead texts are 34 characters long, so the name starts in the same column either way.
  if (hour_earlier) {
    lines.push_back(" one hour earlier  for Satellite  " + Padded(e.name, 20));
  } else {
    lines.push_back("     You deal with the Satellite  " + Padded(e.name, 20));
  }
  lines.push_back("      Middle Elements of Orbit :");
  lines.push_back("         Epoch          " + FormatFixed(e.epoch, 14, 7));
  lines.push_back("     Argument of Perigei" + FormatFixed(e.perigee, 14, 7) +
                  FormatFixed(e.perigee_rate, 14, 7));
  lines.push_back("     the Ascending Node " + FormatFixed(e.node, 14, 7) +
                  FormatFixed(e.node_rate, 14, 7));
  lines.push_back("     Inclination        " + FormatFixed(e.inclination, 14, 7));
  // Two more decimals in a field two wider keep the decimal point under that of the 14.7 fields
  // above.
  lines.push_back("     Eccentricity       " + FormatFixed(e.eccentricity, 16, 9));
  lines.push_back("     Mean Anomaly       " + FormatFixed(e.mean_anomaly, 16, 9));
  lines.push_back("     Mean Motion        " + FormatFixed(e.mean_motion, 16, 9) + "  " +
                  FormatScientific(e.drift, 10, 2));
  lines.push_back("");
  return lines;
}

TableLines StationLines(const EphemerisRequest& r) {
  return {
      " the Ephemeris for the Station  " + FormatInt(r.station_number, 5) + "  " + r.StationField(),
      ""};
}

TableLines CartesianLines(const EphemerisRequest& r) {
  return {" cartesic coordinates", " X" + FormatFixed(r.x, 16, 3) + " m",
          " Y" + FormatFixed(r.y, 16, 3) + " m", " Z" + FormatFixed(r.z, 16, 3) + " m", ""};
}

TableLines GeodesicLines(const EphemerisRequest& r) {
  // The latitude's sign is a character of its own, since a whole part of 0 could not carry the
  // minus of -0 degrees 30 minutes. The longitude is printed in hours, minutes and seconds of
  // time.
  return {" geodesic coordinates",
          std::string(" ") + "       o  '  \"",
          " f   " + std::string(1, r.latitude.sign) + FormatInt(r.latitude.whole, 2) +
              FormatInt(r.latitude.minutes, 3) + FormatFixed(r.latitude.seconds, 7, 3),
          " l  " + FormatInt(r.longitude.whole, 4) + "h" + FormatInt(r.longitude.minutes, 2) + "m" +
              FormatFixed(r.longitude.seconds, 6, 3) + "s",
          " h" + FormatFixed(r.height, 16, 3) + " m",
          ""};
}

TableLines IntervalLine(const EphemerisRequest& r) {
  return {" from  " + DayText(r.start) + "  to  " + DayText(r.end)};
}

TableLines StateTableDescription(bool geocentric) {
  if (geocentric) {
    return {" ",
            " satellite position in rectangular coordinates",
            "  geo c. - geocentric position and velosity",
            "  in Earth rotating system",
            "  when  axis  OZ  directs to North pole",
            "        axis  OX  directs to Greenwich meridian"};
  }
  return {" ",
          " satellite position in rectangular coordinates",
          "  topoc. - topocentric position and velosity",
          "  in horizontal system",
          "  when  axis  OX  directs to North",
          "        axis  OY  directs to  West"};
}

TableLines StateColumnHeader(bool geocentric) {
  const char* const topocentric[] = {"x topoc.", "y topoc.", "z topoc.",
                                     "vx topc.", "vy topc.", "vz topc."};
  const char* const earth_fixed[] = {"X geo c.", "Y geo c.", "Z geo c.",
                                     "VX geoc.", "VY geoc.", "VZ geoc."};
  const char* const units[] = {"in km", "in km", "in km", "in km/s", "in km/s", "in km/s"};
  std::string first = " " + std::string("   y  m  d   h  m  s");
  std::string second(20, ' ');
  // One index picks name and unit, 0 to 2 for position and 3 to 5 for velocity, so the arrays must
  // keep the same order.
  for (int i = 0; i < 6; ++i) {
    first += FormatText(geocentric ? earth_fixed[i] : topocentric[i], 13);
    second += FormatText(units[i], 13);
  }
  return {" ", first, second, ""};
}

// Chosen for temporaries such as a builder's result; the strings are moved out, so the contents of
// `more` must not be relied on afterwards.
void Append(TableLines& lines, TableLines&& more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

// `more` must not be `lines` itself, because insert needs a range from outside the vector it
// grows.
void Append(TableLines& lines, const TableLines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

}  // namespace zelmor::ephemlib
