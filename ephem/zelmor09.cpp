// The topocentric ephemeris program: the ephemeris of the satellite's direction from the station,
// with the build switch its sky path one hour earlier, and the protocol of the passages' poles,
// from the satellite's approximation file.
#include <utility>

#include "common/console.h"
#include "common/errors.h"
#include "common/program.h"
#include "ephem/run_inputs.h"
#include "ephem/topocentric_tables.h"

namespace zelmor::ephem {
namespace {

std::string RequiredName(const std::string& name, int line) {
  if (name.empty()) throw InputError(std::string(kEphemerisRequestName), line, "no output name");
  return name;
}

void TopocentricEphemerisMain() {
  const RefractionParameters weather = ReadRefractionParameters();
  console::Line("  ");
  const EphemerisRequest request = ReadEphemerisRequest();
  const std::string protocol_name = RequiredName(request.protocol_name, 12);
  const std::string ephemeris_name = RequiredName(request.ephemeris_name, 13);
  const Station station = RequestStation(request);
  // The tables take only the name from the first line of the theory data file.
  const TableSources sources = ReadTableSources();
  const EarthRotationTable earth_rotation =
      ReadEarthRotation(RequestStart(request), RequestEnd(request));
  const ElementSummary& elements = sources.elements;
  const TopocentricRun run{RequestRun(request, sources, earth_rotation, station, weather),
                           FlooredStep(request.step_seconds, elements.mean_motion)};
  TableLines common_header;
  Append(common_header, StationLines(request));
  Append(common_header, CartesianLines(request));
  Append(common_header, GeodesicLines(request));

  TopocentricTables tables = MakeTopocentricTables(run, request.build_switch == 1);
  TableLines ephemeris = ElementBlock(elements);
  Append(ephemeris, common_header);
  Append(ephemeris, IntervalLine(request));
  Append(ephemeris, std::move(tables.ephemeris));
  WriteTable(ephemeris_name, ephemeris);

  if (request.build_switch == 1) {
    // The sky-path table takes the number of the ephemeris table.
    std::string number = ephemeris_name.size() >= 8 ? ephemeris_name.substr(6, 2) : "00";
    TableLines sky{" sky path one hour earlier", " for the satellite  " + elements.name};
    Append(sky, common_header);
    Append(sky, std::move(tables.sky_path));
    WriteTable("S_Hour" + number + ".Eph", sky);
  }

  TableLines protocol = ElementBlock(elements);
  Append(protocol, common_header);
  Append(protocol, IntervalLine(request));
  Append(protocol, std::move(tables.protocol));
  WriteTable(protocol_name, protocol);
  console::Line("      the Protocol is now in the file  " + protocol_name);
  console::Finish();
}

}  // namespace
}  // namespace zelmor::ephem

int main() {
  return zelmor::RunProgram(zelmor::ephem::TopocentricEphemerisMain);
}
