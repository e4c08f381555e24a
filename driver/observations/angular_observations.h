#pragma once
// Photographic observation files of the station: free text, each line cleaned and cut into number
// tokens, then taken as a date line, a station-and-date line or an observation line by its number
// of tokens. Dates, the station and the equinox carry over from line to line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_file.h"
#include "common/time.h"
#include "driver/observations/left_out.h"

namespace zelmor::driver {

inline constexpr double kB1950 = 33281.9234555134;  ///< MJD of the equinox B1950.0
inline constexpr double kJ2000Equinox = kJ2000;     ///< MJD of the equinox J2000.0

/// A station of the table the import looks positions up in: its number and geocentric
/// Earth-fixed coordinates in metres.
struct ObservingStation {
  int number = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

/// The stations of StatAD.Pgm as this import reads it: line 1 is the header unless it reads as a
/// station, then per line the number and X, Y, Z (metres); the rest of a line is not read. A
/// number that does not read, or a place off the Earth's surface, throws `InputError` naming the
/// line.
std::vector<ObservingStation> ParseObservingStations(const TextFile& file);

/// One accepted observation: its time in universal time (MJD, UTC), the equinox epoch of its
/// angles (MJD), right ascension and declination in radians, and its station.
struct AngularObservation {
  double utc_mjd = 0.0;
  double equinox_mjd = kB1950;
  double right_ascension = 0.0;
  double declination = 0.0;
  ObservingStation station;
  int line = 0;  ///< of the file, 1-based
};

/// The observations of a file, and those of its lines left out with their reasons.
struct AngularObservations {
  std::vector<AngularObservation> points;
  LeftOut left_out;
};

/// Reads a whole angular observation file. An observation line (nine numbers or more, the last
/// with a point) is left out, with its reason, when a field does not read or lies out of range,
/// when no good date is in force (none yet, or the last date line failed its tests), or when its
/// station is not in `stations`. `default_station` is the station number in force before any
/// line names one.
AngularObservations ParseAngularObservations(const TextFile& file,
                                             const std::vector<ObservingStation>& stations,
                                             int default_station);

}  // namespace zelmor::driver
