#pragma once
// What every improvement program reads first: the working satellite and its theory data file.

#include "common/satellite_number.h"
#include "common/theory_data_file.h"

namespace zelmor::improve {

struct WorkingSatellite {
  SatelliteNumber number;
  TheoryDataFile data;
};

/// The satellite of the working directory and its theory data file; a missing file throws
/// `InputError` naming it.
WorkingSatellite ReadWorkingSatellite();

}  // namespace zelmor::improve
