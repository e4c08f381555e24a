#pragma once
// The satellite of the improvement dialogue's tests.

#include <string>

#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"

namespace zelmor::driver::testing {

/// The theory data file of the satellite `code` of the tests: its name, its epoch (MJD) and
/// 6.47 revolutions a day, as a theory program stood in for writes it.
inline void WriteTestTheory(const std::string& code, const std::string& name, double epoch_mjd) {
  TheoryDataFile t;
  t.name = name;
  t.elements.epoch_mjd = epoch_mjd;
  t.elements.mean_motion = 6.47;
  WriteTheoryDataFile(code, t);
}

/// A satellite TEST with a theory data file and an observation file of one laser record.
inline void PrepareSatellite() {
  WriteTestTheory("TEST", "           test sat", 61000.0);
  WriteSatelliteNumber({1, "TEST"});
  ObservationRecord r;
  r.kind = 1;
  r.time = 61000.5;
  r.station_number = 7840;
  WriteObservationFile("SObsTEST.sap", {r});
}

}  // namespace zelmor::driver::testing
