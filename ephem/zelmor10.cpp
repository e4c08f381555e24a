// The pointing ephemeris program: the tables of the LD-2 and AFU-75 instruments (directions,
// horizon and Earth-fixed states, and with the build switch the one-hour-earlier twin) for every
// passage of the satellite's approximation file.
#include <utility>

#include "common/console.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/program.h"
#include "ephem/pointing_tables.h"
#include "ephem/run_inputs.h"

namespace zelmor::ephem {
namespace {

// Builds the four table headers first, then takes all rows from one call of the loop, and writes
// files only after that call has returned. An exception before then leaves this function without
// having called WriteTable.
void PointingEphemerisMain() {
  const ephemlib::RefractionParameters weather = ephemlib::ReadRefractionParameters();
  const EphemerisRequest request = ReadEphemerisRequest();
  // The request is used up once it is read: the file is gone even when a check below ends the run
  // with an error.
  RemoveFile(kEphemerisRequestName);
  if (request.pointing_name.empty())
    throw InputError(std::string(kEphemerisRequestName), 11, "no output name");
  // The names of the three companion tables grow from the first eight characters: "PASS0112.EPH"
  // gives PASS0112.AFX, PASS0112.AFZ and PASS0112.AHU.
  const std::string stem = request.pointing_name.substr(0, 8);
  const ephemlib::Station station = RequestStation(request);
  console::Line("");
  console::Line("");
  const TableSources sources = ReadTableSources();
  const EarthRotationTable earth_rotation =
      ReadEarthRotation(RequestStart(request), RequestEnd(request), sources.offsets);
  const ephemlib::ElementSummary& elements = sources.elements;

  // These lines are common to all four headers. The station lines stay outside because the
  // geocentric table goes without them.
  ephemlib::TableLines station_part;
  ephemlib::Append(station_part, ephemlib::CartesianLines(request));
  ephemlib::Append(station_part, ephemlib::GeodesicLines(request));
  ephemlib::Append(station_part, ephemlib::IntervalLine(request));
  ephemlib::TableLines pointing = ephemlib::ElementBlock(elements);
  ephemlib::Append(pointing, ephemlib::StationLines(request));
  ephemlib::Append(pointing, station_part);
  // The copy must be taken here, while `pointing` holds nothing but header lines; taken after the
  // loop it would carry the pointing rows too.
  ephemlib::TableLines topocentric = pointing;
  ephemlib::Append(topocentric, ephemlib::StateTableDescription(false));
  ephemlib::Append(topocentric, ephemlib::StateColumnHeader(false));
  ephemlib::TableLines geocentric = ephemlib::ElementBlock(elements);
  ephemlib::Append(geocentric, station_part);
  ephemlib::Append(geocentric, ephemlib::StateTableDescription(true));
  ephemlib::Append(geocentric, ephemlib::StateColumnHeader(true));
  // This header is built whatever the build switch says; the switch decides only whether the table
  // is written.
  ephemlib::TableLines hour_earlier = ephemlib::ElementBlock(elements, true);
  ephemlib::Append(hour_earlier, ephemlib::StationLines(request));
  ephemlib::Append(hour_earlier, station_part);

  // A first line without a readable magnitude leaves the tables with the phase.
  const double magnitude = sources.data.magnitude == 0.0 ? 99.0 : sources.data.magnitude;
  const PointingRun run{RequestRun(request, sources, earth_rotation, station, weather),
                        elements.mean_motion, request.step_seconds, magnitude,
                        request.build_switch == 1};
  PointingTables tables = PointingEphemerisLoop(run);
  // The rows are moved out, so `tables` must not be read again after these four appends.
  ephemlib::Append(pointing, std::move(tables.pointing));
  ephemlib::Append(topocentric, std::move(tables.topocentric));
  ephemlib::Append(geocentric, std::move(tables.geocentric));
  ephemlib::Append(hour_earlier, std::move(tables.hour_earlier));
  WriteTable(request.pointing_name, pointing);
  WriteTable(stem + ".AFX", topocentric);
  WriteTable(stem + ".AFZ", geocentric);
  if (run.hour_earlier) WriteTable(stem + ".AHU", hour_earlier);
  console::Overprint(std::string(6, ' ') + "the Ephemeris for LD-2 and AFU-75" +
                     " are now in file  " + request.pointing_name);
  console::Finish();
}

}  // namespace
}  // namespace zelmor::ephem

int main() {
  return zelmor::RunProgram(zelmor::ephem::PointingEphemerisMain);
}
