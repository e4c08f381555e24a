// The prognosis program: unless the satellite's approximation file already serves the request,
// the theory is integrated over the interval, the passages over the station are found and each
// is fitted by Chebyshev series into a new approximation file.
#include "common/files.h"
#include "common/program.h"
#include "common/satellite_number.h"
#include "ephem/prognosis.h"
#include "ephem/run_inputs.h"

namespace zelmor::ephem {
namespace {

void PrognosisMain() {
  const EphemerisRequest request = ReadEphemerisRequest();
  const ephemlib::Station station = RequestStation(request);
  const UniversalTime start = RequestStart(request), end = RequestEnd(request);
  const TimeOffsetTable offsets = TimeOffsetTable::Read();
  const std::string code = ReadSatelliteNumber(0).code;
  const std::string name = ephemlib::ApproximationFileName(code);
  const TheoryDataFile data = RequireTheoryDataFile(code);
  const double n = data.CurrentElements().mean_motion;
  const ephemlib::CoverageRequest coverage{
      request.x, request.y, request.z, offsets.ToTheory(start), offsets.ToTheory(end), n};
  if (ephemlib::ApproximationFileServes(name, coverage)) return;
  // Work files of an interrupted older run are never read: the passages and the node positions
  // are held in memory.
  RemoveFile("MomEvent.tmp");
  RemoveFile("Correct.tmp");
  const Prognosis prognosis(data, code, offsets, TheoryTime{start.mjd - 2.0},
                            TheoryTime{end.mjd + 3.0});
  orbitlib::WriteMotionFile(prognosis.chain());
  // The table programs say where the Earth rotation table ends: the passages' limits move by
  // milliseconds with it.
  const std::vector<ephemlib::Passage> passages = PrognosisPassages(
      prognosis, station, offsets, EarthRotationTable::Read(offsets), start, end, n);
  ephemlib::ApproximationHeader header;
  header.satellite_name = data.name;
  header.magnitude = data.magnitude == 0.0 ? 99.0 : data.magnitude;
  header.station_number = request.station_number;
  header.minimum_altitude = request.minimum_altitude;
  header.station_field = request.StationField();
  header.x = request.x;
  header.y = request.y;
  header.z = request.z;
  ephemlib::WriteApproximationFile(name, Approximate(prognosis, passages, offsets, n, header));
}

}  // namespace
}  // namespace zelmor::ephem

int main() {
  return zelmor::RunProgram(zelmor::ephem::PrognosisMain);
}
