// The topocentric ephemeris program: the ephemeris of the satellite's direction from the station,
// with the build switch its sky path one hour earlier, and the protocol of the passages' poles,
// from the satellite's approximation file.
#include <utility>

#include "common/console.h"
#include "common/errors.h"
#include "common/program.h"
#include "ephem/run_inputs.h"
#include "ephem/topocentric_tables.h"
#include "ephemlib/run_notes.h"

namespace zelmor::ephem {
namespace {

std::string RequiredName(const std::string& name, int line) {
  if (name.empty()) throw InputError(std::string(kEphemerisRequestName), line, "no output name");
  return name;
}

void TopocentricEphemerisMain() {
  const ephemlib::RefractionParameters weather = ephemlib::ReadRefractionParameters();
  console::Line("  ");
  const EphemerisRequest request = ReadEphemerisRequest();
  const std::string protocol_name = RequiredName(request.protocol_name, 12);
  const std::string ephemeris_name = RequiredName(request.ephemeris_name, 13);
  const ephemlib::Station station = RequestStation(request);
  // The tables take only the name from the first line of the theory data file.
  const TableSources sources = ReadTableSources();
  const EarthRotationTable earth_rotation =
      ReadEarthRotation(RequestStart(request), RequestEnd(request), sources.offsets);
  const ephemlib::ElementSummary& elements = sources.elements;
  const TopocentricRun run{RequestRun(request, sources, earth_rotation, station, weather),
                           FlooredStep(request.step_seconds, elements.mean_motion)};
  ephemlib::TableLines common_header;
  ephemlib::Append(common_header, ephemlib::StationLines(request));
  ephemlib::Append(common_header, ephemlib::CartesianLines(request));
  ephemlib::Append(common_header, ephemlib::GeodesicLines(request));

  TopocentricTables tables = MakeTopocentricTables(run, request.build_switch == 1);
  ephemlib::TableLines ephemeris = ephemlib::ElementBlock(elements);
  ephemlib::Append(ephemeris, common_header);
  ephemlib::Append(ephemeris, ephemlib::IntervalLine(request));
  ephemlib::Append(ephemeris, std::move(tables.ephemeris));
  WriteTable(ephemeris_name, ephemeris);

  if (request.build_switch == 1) {
    // The sky-path table takes the number of the ephemeris table.
    std::string number = ephemeris_name.size() >= 8 ? ephemeris_name.substr(6, 2) : "00";
    ephemlib::TableLines sky{" sky path one hour earlier", " for the satellite  " + elements.name};
    ephemlib::Append(sky, common_header);
    ephemlib::Append(sky, std::move(tables.sky_path));
    WriteTable("S_Hour" + number + ".Eph", sky);
  }

  ephemlib::TableLines protocol = ephemlib::ElementBlock(elements);
  ephemlib::Append(protocol, common_header);
  ephemlib::Append(protocol, ephemlib::IntervalLine(request));
  // What the rows rest on stays with them after the console is gone.
  ephemlib::Append(protocol, ephemlib::RunNotes(earth_rotation, RequestStart(request),
                                                RequestEnd(request), weather));
  ephemlib::Append(protocol, std::move(tables.protocol));
  WriteTable(protocol_name, protocol);
  console::Line("      the Protocol is now in the file  " + protocol_name);
  console::Finish();
}

}  // namespace
}  // namespace zelmor::ephem

int main() {
  return zelmor::RunProgram(zelmor::ephem::TopocentricEphemerisMain);
}
