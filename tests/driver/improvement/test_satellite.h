#pragma once
// The satellite of the improvement dialogue's tests.

#include "common/observation_record.h"
#include "common/satellite_number.h"
#include "common/theory_data_file.h"

namespace zelmor::driver::testing {

/// A satellite TEST with a theory data file and an observation file of one laser record.
inline void PrepareSatellite() {
  TheoryDataFile t;
  t.name = "           test sat";
  t.elements.epoch_mjd = 61000.0;
  t.elements.mean_motion = 6.47;
  WriteTheoryDataFile("TEST", t);
  WriteSatelliteNumber({1, "TEST"});
  ObservationRecord r;
  r.kind = 1;
  r.time = 61000.5;
  r.station_number = 7840;
  WriteObservationFile("SObsTEST.sap", {r});
}

}  // namespace zelmor::driver::testing
