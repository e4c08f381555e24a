#pragma once
// The observation import: from a station's observation file (angles or laser normal points) to
// the satellite's observation file, sorted by time, without duplicates, with the station turned
// into the non-rotating frame of each observation's time.

#include <optional>
#include <string>
#include <vector>

#include "common/earth_rotation.h"
#include "common/observation_record.h"
#include "common/text_file.h"
#include "common/time.h"
#include "driver/observations/angular_observations.h"
#include "driver/observations/normal_points.h"
#include "driver/observations/reflector_offsets.h"

namespace zelmor::driver {

/// Whether the file is a normal-point file: it has a line that begins with "99999".
bool IsNormalPointFile(const TextFile& file);

/// Whether the import offers the file: its first line is shorter than 140 characters, and, for a
/// normal-point file and a known laser target, at least one of its blocks names that target.
bool OffersObservationFile(const TextFile& file, long laser_target);

/// A record before the store step, with the universal time (MJD) of the observation: angles carry
/// their time on the theory's scale, each with the offset of its own date.
struct ImportedObservation {
  double universal_time = 0.0;
  ObservationRecord record;
  int line = 0;  ///< of the observation file, 1-based
};

std::vector<ImportedObservation> AngularRecords(const std::vector<AngularObservation>& observations,
                                                const TimeOffsetTable& offsets);
std::vector<ImportedObservation> NormalPointRecords(const std::vector<NormalPoint>& points);

/// The records to write, and the duplicates left out.
struct StoredObservations {
  std::vector<ObservationRecord> records;
  LeftOut left_out;
};

/// The store step: sorts by time (equal times keep their order), turns each station into the
/// frame of date with the sidereal angle at UT1 and the pole of `earth_rotation` (where the table
/// has no values, the sidereal angle of UTC alone; after its last line, its last values), and
/// leaves out as a duplicate a record less than 0.00001 day after the last one kept when both
/// are of one station.
StoredObservations StoreObservations(std::vector<ImportedObservation> observations,
                                     const EarthRotationTable& earth_rotation);

/// How far the Earth rotation table reaches over the observations of an import.
struct EarthRotationCover {
  std::optional<double> last_date;  ///< of the table's last line; nothing without a table
  int carried = 0;                  ///< observations after it, turned with its last values held
  int uncovered = 0;                ///< observations turned without UT1 and the pole
  std::vector<std::string> notes;   ///< the table's: files not used and why, gaps bridged among
                                    ///< the observations
};
EarthRotationCover CoverOf(const EarthRotationTable& table,
                           const std::vector<ImportedObservation>& observations);
/// The line of the import's screens on the table's reach; empty when every observation lies
/// within the table's dates.
std::string EarthRotationNote(const EarthRotationCover& cover);
/// Every line the import has to say of the Earth rotation values: the table's notes, then the
/// line on its reach (when it has one).
std::vector<std::string> EarthRotationLines(const EarthRotationCover& cover);

/// An import: the records to write, what was left out of the file and why, and how far the
/// Earth rotation table reached over the records.
struct ImportResult {
  int kind = 0;  ///< 0 angles, 1 ranges
  std::vector<ObservationRecord> records;
  LeftOut left_out;
  EarthRotationCover earth_rotation;
  std::string station_table;  ///< the file the stations were looked up in
  /// The ranges left at the reflectors for want of their target's offset, and the offsets used.
  std::vector<std::string> reflector_notes, reflector_offsets;

  /// The observations of the file: those imported and those left out.
  int InFile() const { return static_cast<int>(records.size()) + left_out.Total(); }
};

/// Imports `file` with the station tables and the Earth rotation table of the working directory:
/// StatAD.Pgm for angles (`default_station` alone when it is missing), StnDoi.Pgm for normal
/// points (every point left out for want of a station without it), whose ranges RetroCM.PGM
/// lengthens to the centre of mass. Nothing is written.
ImportResult ImportObservationFile(const TextFile& file, const TimeOffsetTable& offsets,
                                   long laser_target, const ObservingStation& default_station);

/// The lines that tell an import's counts on the screens that show its result, at most 76
/// characters each: the observations of the file `file_name`, those imported, those left out by
/// reason, the Earth rotation note when there is one, and the ranges left at the reflectors.
std::vector<std::string> ImportCountLines(const ImportResult& result, const std::string& file_name);

/// The import's print: the count lines and the reflectors' offsets used, then each line of the
/// file left out with its reason.
std::vector<std::string> ImportPrint(const ImportResult& result, const std::string& file_name);

/// The name of the import's print file.
inline constexpr const char* kImportPrintName = "Import.Prt";

}  // namespace zelmor::driver
