#pragma once
// Laser-ranging files of normal points: blocks that begin with a line "99999", then a header line
// with the target, date, station and wavelength, then one line per normal point.

#include <optional>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "driver/observations/angular_observations.h"
#include "driver/observations/left_out.h"

namespace zelmor::driver {

/// One normal point: the time of reflection (MJD, UTC), the one-way range (m), the codes of the
/// wavelength (0.1 nm), pressure (0.1 mbar), temperature (0.1 K) and humidity (percent), and the
/// station with its Earth-fixed coordinates.
struct NormalPoint {
  double utc_mjd = 0.0;
  double range = 0.0;
  int wavelength = 5321;
  int pressure = 10132;
  int temperature = 2730;
  int humidity = 90;
  ObservingStation station;
  long target = 0;  ///< the laser target of the block's header
  int line = 0;     ///< of the file, 1-based
};

/// The stations of StnDoi.Pgm: line 1 skipped, then the number and X, Y, Z (metres) per line.
std::vector<ObservingStation> ParseLaserStations(const TextFile& file);

/// Whether `line` begins a block.
bool IsBlockStart(std::string_view line);

/// Whether the header of a block names the laser target `target` in its first 7 columns (with
/// leading zeros), or in its first 5 for a target of at most 5 digits. A target of 0 (unknown)
/// matches every block.
bool HeaderNamesTarget(std::string_view header, long target);

/// The wavelength code (0.1 nm) of a header's columns 21-24: 5321 when they do not convert; the
/// values 1000-2999, which the format gives in whole nm, scaled by 10.
int WavelengthCode(std::string_view header);

/// The normal points of a file, and those of its lines left out with their reasons.
struct NormalPoints {
  std::vector<NormalPoint> points;
  LeftOut left_out;
};

/// Every normal point of the file whose block belongs to `target` (0: any) and to a station of
/// `stations`. A point is left out, with its reason, when its block's header does not read, gives
/// a day the year lacks or a station not in `stations`, or when its own line does not read;
/// blocks of other targets are passed over. A point earlier in its block than the one before it
/// throws `InputError` naming the line.
NormalPoints ParseNormalPoints(const TextFile& file, const std::vector<ObservingStation>& stations,
                               long target);

}  // namespace zelmor::driver
