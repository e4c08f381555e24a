#pragma once
// Initial position and velocity vectors: the vector lines of a file, the pairs that start a
// satellite, and their conversion to SAO mean elements and to the pseudo-observations of
// irvsdata.tmp.

#include <string>
#include <string_view>
#include <vector>

#include "common/earth_rotation.h"
#include "common/mean_element_file.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "driver/elements/element_sets.h"

namespace zelmor::driver {

/// Whether a line is a vector line of kind 1 (epoch and position) or 2 (satellite number and
/// velocity): at least 76 characters of blanks, signs, points and digits whose fields convert.
bool IsInitialVectorLine(int kind, std::string_view line);

/// One vector: epoch in UTC, Earth-fixed position (m) and velocity (m/s).
struct VectorPair {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double seconds = 0;
  double x = 0, y = 0, z = 0;
  long satellite = 0;
  double vx = 0, vy = 0, vz = 0;
  double Epoch() const;  ///< MJD, UTC
};

/// The pairs of a file: a kind-1 line directly followed by a kind-2 line. An epoch that the
/// calendar lacks throws `InputError` with the file and the line.
std::vector<VectorPair> CollectVectorPairs(const TextFile& file);

/// The pairs that go into the fit: those of the first pair's satellite, in time order.
std::vector<VectorPair> PairsOfFirstSatellite(std::vector<VectorPair> pairs);

/// The name of a satellite number: the known laser satellites by name, others the number in 6
/// columns.
std::string VectorSatelliteName(long number);
/// The code of a satellite number: four columns, blanks as zeros.
std::string VectorSatelliteCode(long number);

struct VectorStart {
  MeanElements elements;
  ValueTexts values;
  std::string code;
  std::vector<ObservationRecord> records;
};
/// The mean elements of the file's first pair and the records of the pairs of the fit.
/// `magnitude` is the satellite's standard magnitude. The vectors' frame is Earth-fixed about the
/// pole they were given about: it is turned by the sidereal angle of UT1 where `earth_rotation`
/// has it (of UTC elsewhere), and by no pole offsets.
VectorStart ConvertInitialVectors(const VectorPair& first, const std::vector<VectorPair>& pairs,
                                  double magnitude, const EarthRotationTable& earth_rotation);

}  // namespace zelmor::driver
