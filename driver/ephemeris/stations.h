#pragma once
// The observing stations of StatAD.Pgm, for which ephemerides and the forecast are computed:
// the table, the entry of a first station when the file is missing, and the chooser.

#include <optional>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "driver/outcome.h"

namespace zelmor::driver {

struct Session;
class Ui;

inline constexpr int kMostStations = 20;

/// A station: number, code (the number as text), geocentric Earth-fixed X, Y, Z in metres, name.
struct Station {
  int number = 0;
  std::string code;
  double x = 0, y = 0, z = 0;
  std::string name;  ///< 12 characters
};

/// The stations of the table: a header line, then number, X, Y, Z, an ignored integer and the 12
/// characters after it as the name. A file of more than 20 keeps its first 19 and its last.
/// Throws `InputError` naming the file and line of a line whose numbers do not read, whose
/// number has more than four digits or whose place is not on the Earth's surface.
std::vector<Station> ParseStationTable(const TextFile& file);
/// A station line as the driver writes it.
std::string FormatStationLine(const Station& station);
/// The station the entry offers: a real site.
Station DefaultStation();
/// Whether coordinates (m) lie on the Earth's surface, between 1 km below the ellipsoid and
/// 10 km above it.
bool OnEarthSurface(double x, double y, double z);

/// The table of StatAD.Pgm; when the file is missing the operator enters one station, which
/// becomes the file's only entry.
std::vector<Station> ReadStationTable(Ui& ui);

struct StationChoice {
  /// Done when a station was chosen, cancelled to go back, quit to leave the program.
  Outcome outcome = Outcome::kCancelled;
  Station station;
};
/// The chooser of the stations; on Enter the session keeps the station's name.
StationChoice ChooseStation(Session& session);

}  // namespace zelmor::driver
