#pragma once
// SatNumF.in: line 1 the observation kind, line 2 the four-character satellite code that names
// every file of the satellite.

#include <string>
#include <string_view>

namespace zelmor {

/// Observation kinds of SatNumF.in.
enum class ObservationKind { kInitialVectors = -1, kAngles = 0, kRanges = 1 };

struct SatelliteNumber {
  int kind;          ///< -1 initial vectors, 0 optical angles, 1 laser ranges
  std::string code;  ///< four characters
};

/// Reads SatNumF.in of the working directory. A missing file leaves the kind at `preset_kind`
/// and the code "0000"; a short code is padded with blanks. A file that is there but does not
/// read (a kind other than -1, 0 or 1, no code) throws `InputError` with its line.
SatelliteNumber ReadSatelliteNumber(int preset_kind);

/// Replaces SatNumF.in: the kind right-aligned in 4 columns, then the code in 4 columns.
void WriteSatelliteNumber(const SatelliteNumber& number);

/// A per-satellite file name: four-letter prefix, the code, an extension such as ".sao".
std::string SatelliteFileName(std::string_view prefix, std::string_view code,
                              std::string_view extension);

}  // namespace zelmor
