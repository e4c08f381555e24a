// The theory in force held against a precise orbit of the reference data: each published state,
// turned into the theory's frame as the import turns a station, becomes an initial-vector
// observation, and the pass program's vector residuals give the distances. Header only, for the
// session tests that measure their fits from outside.

#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/earth_rotation.h"
#include "common/files.h"
#include "common/iteration_files.h"
#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/time.h"
#include "driver/observations/observation_import.h"

namespace zelmor::driver::precise_orbit {

/// Runs a computing program of `bin` in the working directory, its output appended to
/// programs.log; its exit code, or -1.
inline int RunProgram(const std::filesystem::path& bin, const std::string& program) {
  const std::string command = (bin / program).string() + " >>programs.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The states of the precise orbit in `file` between `from` and `to` (MJD, UTC) as initial-vector
/// records, taken at least `step` days apart (0: every state), with the Earth rotation table of
/// the working directory.
inline std::vector<ObservationRecord> PreciseStates(const std::filesystem::path& file, double from,
                                                    double to, double step = 0.0) {
  const auto earth = EarthRotationTable::Read(TimeOffsetTable::Read());
  std::vector<ObservationRecord> records;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    double t, x, y, z;
    words >> t >> x >> y >> z;
    if (t < from || t > to) continue;
    if (step > 0.0 && !records.empty() && t < records.back().time + step - 1e-6) continue;
    ImportedObservation o;
    o.universal_time = o.record.time = t;
    o.record.station = {x, y, z};
    const std::array<double, 3> p = StoreObservations({o}, earth).records.front().station;
    // The pass turns vectors back by the sidereal angle of UT1 alone.
    const EarthOrientation ut1 = earth.At(UniversalTime{t}).orientation;
    const double theta = GreenwichSiderealAngle(t - ut1.utc_minus_ut1_days);
    const double s = std::sin(theta), c = std::cos(theta);
    ObservationRecord r;
    r.time = t;
    r.kind = -1;
    r.measurement = {p[0] * c + p[1] * s, -p[0] * s + p[1] * c, p[2]};
    records.push_back(r);
  }
  return records;
}

/// The RMS distance (m) of the theory in force in the working directory from the precise orbit
/// in `file` between `from` and `to` (MJD, UTC), with the programs of `bin`. The satellite number
/// file is left as it was.
inline double DistanceFromPreciseOrbit(const std::filesystem::path& bin,
                                       const std::filesystem::path& file, double from, double to) {
  WriteObservationFile("irvsdata.tmp", PreciseStates(file, from, to));
  const SatelliteNumber before = ReadSatelliteNumber(1);
  WriteSatelliteNumber({-1, before.code});
  EXPECT_EQ(RunProgram(bin, "Zelmor04"), 0);
  WriteIterationRequest(1);
  EXPECT_EQ(RunProgram(bin, "Zelmor05"), 0);
  WriteSatelliteNumber(before);
  RemoveFile("irvsdata.tmp");
  const std::vector<DerivativeRecord> rows = ReadDerivativeFile();
  double sum = 0.0;
  const std::size_t states = rows.size() / 6;
  for (std::size_t k = 0; k < 6 * states; ++k) {
    if (k % 6 < 3) sum += rows[k].residual * rows[k].residual;
  }
  return std::sqrt(sum / static_cast<double>(states));
}

}  // namespace zelmor::driver::precise_orbit
