#pragma once
// The headers of the ephemeris and pointing tables: the satellite's mean elements, the station
// and the interval. The driver shows the same lines.
#include <string>
#include <vector>

#include "common/ephemeris_request.h"
#include "common/theory_data_file.h"

namespace zelmor::ephemlib {

using TableLines = std::vector<std::string>;

/// The elements as the headers print them.
struct ElementSummary {
  std::string name;              ///< 20 characters
  double epoch;                  ///< MJD, universal time
  double perigee, perigee_rate;  ///< degrees, degrees a day
  double node, node_rate;        ///< degrees, degrees a day
  double inclination;            ///< degrees
  double eccentricity;
  double mean_anomaly;  ///< revolutions
  double mean_motion;   ///< revolutions a day
  double drift;         ///< revolutions a day squared
};

/// The elements in force of the theory data file (the improved set when there is one).
ElementSummary SummarizeElements(const TheoryDataFile& data);

/// The element block; `hour_earlier` names it as the one-hour-earlier table's.
TableLines ElementBlock(const ElementSummary& elements, bool hour_earlier = false);
/// "the Ephemeris for the Station" with the number and name.
TableLines StationLines(const EphemerisRequest& request);
/// The station's X, Y, Z.
TableLines CartesianLines(const EphemerisRequest& request);
/// The station's latitude, longitude and height.
TableLines GeodesicLines(const EphemerisRequest& request);
/// "from dd.mm.yyyy  to dd.mm.yyyy", the years after the computing programs' rule.
TableLines IntervalLine(const EphemerisRequest& request);
/// The description of the topocentric (horizon) or geocentric (Earth-fixed) state table.
TableLines StateTableDescription(bool geocentric);
/// The column header of the state tables.
TableLines StateColumnHeader(bool geocentric);

/// Appends `more` to `lines`.
void Append(TableLines& lines, const TableLines& more);
void Append(TableLines& lines, TableLines&& more);

}  // namespace zelmor::ephemlib
