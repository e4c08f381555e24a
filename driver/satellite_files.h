#pragma once
// The satellites of the working directory: their theory data files Zlmr<code>.Sao and the other
// files named by the code, the working satellite's state derived from which of them exist and
// from their time stamps, the chooser, the erase, and the standard-magnitude table SatStdM.pgm.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mean_element_file.h"
#include "common/text_file.h"
#include "common/theory_data_file.h"
#include "platform/file_services.h"

namespace zelmor::driver {

class Ui;
struct Session;

/// The most satellites the chooser lists.
inline constexpr int kMostSatellites = 39;

/// The code of SatNumF.in, or "Init" when the file is missing.
std::string ReadSatelliteCode();

/// A listed satellite: its theory data file and what the chooser shows of it.
struct SatelliteEntry {
  std::string file_name;  ///< as stored
  std::string code;       ///< characters 5-8 of the name
  std::string title;      ///< the first 20 characters of the first line, the name
  platform::FileStamp stamp;
};

/// Whether a file name has the form Zlmr????.Sao (any case).
bool IsTheoryDataFileName(std::string_view name);

/// The theory data files of the working directory that read as such, sorted by name. Stray or
/// damaged *.sao files are left out.
std::vector<SatelliteEntry> ListSatellites();

/// The seven files of a satellite in the order of their erase: the theory data file, which lists
/// the satellite, comes last, so that an erase cut short leaves it listed and repeatable rather
/// than leaving its observation file to a later satellite of the same code.
std::vector<std::string> SatelliteFileNames(std::string_view code);
/// Deletes them where they exist, in that order.
void DeleteSatelliteFiles(std::string_view code);

/// The states of the main loop.
enum class DriverState {
  kSixItemMenu = 0,    ///< theory complete
  kEightItemMenu = 1,  ///< theory rebuilt needed: elements newer, or gravity-only theory
  kNoTheory = 2,       ///< elements but no theory term files
  kNoSatellite = 3,    ///< the format menu
  kChooser = 9,        ///< show the satellite chooser
};

/// What the state derivation looks at: which files of the satellite exist and when they were
/// written.
struct SatelliteFileFacts {
  std::optional<platform::FileStamp> theory_data;    ///< Zlmr<code>.Sao
  std::optional<platform::FileStamp> term_sequence;  ///< SThr<code>.seq
  bool term_table = false;                           ///< SThr<code>.sat
  bool pressure_terms = false;                       ///< StPr<code>.seq
  std::optional<platform::FileStamp> approximation;  ///< SApp<code>.xyz
  bool improved = false;  ///< the theory data file holds an improved set (written by a fit)
};
SatelliteFileFacts GatherFileFacts(std::string_view code);

struct DerivedState {
  DriverState state = DriverState::kNoSatellite;
  /// The approximation file is older than the theory and is to be deleted.
  bool stale_approximation = false;
};
/// The state of a satellite from its files. The theory is complete when its term files are newer
/// than its theory data file. Where the file system keeps stamps too coarse to tell the two apart
/// (equal stamps), the theory data file's content tells: an improved set in it was written by a
/// fit after the build, so the terms are of the elements before it.
DerivedState DeriveState(const SatelliteFileFacts& facts);

/// The elements, name and magnitude in force in a theory data file (the improved set when there
/// is one): epoch MJD (UTC), angles in degrees, mean anomaly in revolutions, mean motion in
/// revolutions a day, drift in revolutions a day squared.
MeanElements ElementsOfTheory(const TheoryDataFile& data);

/// Loads the working satellite's elements into the session; the driver ends with its message
/// when the theory data file is missing.
void ReadTheoryElements(Session& session);

/// What the operator did with the chosen satellite.
enum class SatelliteAnswer {
  kChosen,   ///< to work on it
  kToErase,  ///< to erase it
  kNone,     ///< none chosen: the operator asked for another choice
};
/// The chooser's answer.
struct SatelliteChoice {
  SatelliteAnswer answer = SatelliteAnswer::kChosen;
  int index = 0;  ///< into the list
};
/// The item shown first: the satellite of `code`, else the first.
int DefaultSatellite(const std::vector<SatelliteEntry>& entries, std::string_view code);
/// The chooser's line of details of a satellite, at most 72 characters.
std::string SatelliteDetail(const SatelliteEntry& entry);
/// Chooses among the listed satellites (at least one), of which the screen shows the first
/// `kMostSatellites` and says how many more there are. One satellite, or a state of 4 and below,
/// chooses without a screen. 'X' or F10 end the driver.
SatelliteChoice ChooseSatelliteFile(Ui& ui, const std::vector<SatelliteEntry>& entries,
                                    DriverState state);

/// Lists the satellites, shows the chooser when asked, records the choice in SatNumF.in and
/// derives the state; reads the time-offset table.
DriverState SelectWorkingSatellite(Session& session, DriverState state);

// SatStdM.pgm: a header line, then per satellite its number, a 48-character field (characters
// 9-15 the laser target number) and the standard magnitude.
struct MagnitudeTableRow {
  long number = 0;
  long laser_target = 0;
  std::optional<double> magnitude;
};
/// The rows of the table that read; lines that do not are passed over.
std::vector<MagnitudeTableRow> ParseMagnitudeTable(const TextFile& file);
/// The laser target number of a satellite number (0 when none or no table).
long LookupLaserTarget(long satellite_number);
/// The standard magnitude of a satellite number (99.0 when none or no table).
double LookupStandardMagnitude(long satellite_number);
/// The laser target that an international designator of one piece letter gives: the year's two
/// digits, the launch's three and the piece's place in the alphabet (92070B: 9207002); 0 for
/// anything else.
long LaserTargetOfDesignator(std::string_view designator);
/// The laser target of the working satellite: that of SatStdM.pgm for its code read as a
/// number, else that of the designator in its theory data file; 0 when there is none.
long LaserTargetOfWorkingSatellite();
/// Whether a normal-point file belongs to the satellite of laser target `target`: its first
/// block after a "99999" line names the target; a file without such a line, or target 0,
/// always matches.
bool NormalPointFileMatches(const TextFile& file, long target);

}  // namespace zelmor::driver
