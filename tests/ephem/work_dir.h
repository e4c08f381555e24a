#pragma once
// A working directory of its own for a test that runs the programs as the driver runs them, and
// readers of the tables they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ephemeris_request.h"
#include "tests/support/scratch_directory.h"
#include "true_orbit.h"

namespace zelmor::ephem::testing {

class WorkDir : public zelmor::testing::ScratchFixture {
 protected:
  WorkDir() : ScratchFixture("zelmor-ephem-") {}
  static void Write(const std::string& name, const std::string& text);
  static std::string Read(const std::string& name);
  /// Runs a program of the build here; its exit code. Its output goes to programs.log.
  static int Run(const std::string& program);
  /// Copies the coefficient lists and the time-offset table of the project's data.
  static bool CopyLists();
  /// The request for the station and the days (MJD of 0 h) with the usual output names.
  static EphemerisRequest Request(const GeodeticStation& station, double first_day, double last_day,
                                  int step, int minimum_altitude, char condition, int build_switch);
};

/// A table row with its universal time.
struct TableRow {
  double mjd;
  std::vector<double> values;
  std::string word;
};

/// The rows of SatOrbNN.Eph: azimuth, altitude (degrees) and range (km).
std::vector<TableRow> EphemerisTableRows(const std::string& text);
/// The output-step rows of EfKespNN.AFU: azimuth, altitude, range, phase angle.
std::vector<TableRow> PointingRows(const std::string& text);
/// The search-step rows of EfKespNN.AFU: gamma, beta (degrees), the round trip (ms), azimuth and
/// altitude (degrees).
std::vector<TableRow> SearchRows(const std::string& text);
/// The rows of EfKespNN.AFZ or .AFX: three positions (km) and three velocities (km/s).
std::vector<TableRow> StateRows(const std::string& text);
/// The culminations of EfKespNN.AFU: time, azimuth, altitude, range.
std::vector<TableRow> Culminations(const std::string& text);

/// The pass blocks of EfKespNN.AFU: the culmination (its time on the day nearest the pass's first
/// point), the search rows and the output rows of each.
struct PassRows {
  TableRow top;
  std::vector<TableRow> search, output;
};
std::vector<PassRows> PassBlocks(const std::string& text);

}  // namespace zelmor::ephem::testing
