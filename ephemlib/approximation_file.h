#pragma once
// The satellite's approximation file SApp<code>.xyz: a header naming the satellite and the
// station, then one Chebyshev block of the geocentric position per passage, in time order, on
// the theory's time scale.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "common/time.h"
#include "common/units.h"
#include "ephemlib/chebyshev.h"

namespace zelmor::ephemlib {

struct ApproximationHeader {
  std::string satellite_name;  ///< 20 characters
  double magnitude = 99.0;     ///< standard magnitude, 99 when none is known
  int station_number = 0;
  int minimum_altitude = 0;          ///< degrees, as requested
  std::string station_field;         ///< 14 characters: two blanks and the station name
  double x = 0.0, y = 0.0, z = 0.0;  ///< station, metres
};

struct ApproximationFile {
  ApproximationHeader header;
  std::vector<ChebyshevBlock> blocks;  ///< in increasing time
};

/// The file's name for a satellite code.
std::string ApproximationFileName(std::string_view code);

/// Parses the file; a line that does not read as its layout demands, a block of no length or
/// blocks out of time order throw `InputError` naming the line. A file without blocks is valid.
ApproximationFile ParseApproximationFile(const TextFile& file);
/// Reads the file; nothing when it is missing.
std::optional<ApproximationFile> ReadApproximationFile(std::string_view name);
std::string FormatApproximationFile(const ApproximationFile& file);
/// Replaces the file atomically.
void WriteApproximationFile(std::string_view name, const ApproximationFile& file);

/// Below this mean motion (revolutions a day) the passages are fixed slices of the interval,
/// the same for every station.
inline constexpr double kSliceMeanMotion = Single(2.9f);
static_assert(Bits(kSliceMeanMotion) == 0x4007333340000000);

/// What a request asks of an approximation file.
struct CoverageRequest {
  double x, y, z;  ///< station, metres
  /// 0 h of the first and of the last requested day, turned into theory time with the
  /// time-offset table, as the blocks are.
  TheoryTime start, end;
  double mean_motion;  ///< revolutions a day
};

/// Whether the file serves the request, so that no new one need be made. For a satellite of
/// `kSliceMeanMotion` or more the file's station must lie within 200 km of the requested one,
/// its first block start less than half a day after the requested start and its last block end
/// less than half a day before the requested end; for a slower one, whose blocks are slices
/// without gaps, the blocks must cover the whole interval, for any station. A file without
/// blocks serves nothing.
bool ApproximationServes(const ApproximationFile& file, const CoverageRequest& request);
/// The same for the file of that name; a missing or unreadable file serves nothing.
bool ApproximationFileServes(std::string_view name, const CoverageRequest& request);

}  // namespace zelmor::ephemlib
