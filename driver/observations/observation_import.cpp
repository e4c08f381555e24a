/*
 * Turns a station's file into sorted records in an inertial frame, and the outcome into text. The
 * file's content decides between ranges and angles; each kind has its own parser and station
 * table, and both end in the same intermediate record with an Earth-fixed station. That record
 * carries universal time beside the record's own time, because the Earth's rotation needs the
 * first and the sorting uses the second. The reach of the Earth rotation table is measured before
 * the store step takes the records over. The text functions work from the finished result alone.
 */
#include "driver/observations/observation_import.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/fields.h"

namespace zelmor::driver {

bool IsNormalPointFile(const TextFile& file) {
  return std::any_of(file.lines.begin(), file.lines.end(), IsBlockStart);
}

bool OffersObservationFile(const TextFile& file, long laser_target) {
  // An empty file passes this test and the next, so it is offered.
  if (!file.lines.empty() && file.lines.front().size() >= 140) return false;
  if (laser_target <= 0 || !IsNormalPointFile(file)) return true;
  // The bound leaves out the last line, since a block start there has no header after it to look
  // at.
  for (std::size_t i = 0; i + 1 < file.lines.size(); ++i) {
    if (IsBlockStart(file.lines[i]) && HeaderNamesTarget(file.lines[i + 1], laser_target))
      return true;
  }
  return false;
}

namespace {

/// A record of one kind as it is imported: the station still in its Earth-fixed position, which
/// the store step turns into the frame of the observation's time.
ImportedObservation Imported(int kind, double utc_mjd, double time,
                             const std::array<double, 3>& measurement,
                             const ObservingStation& station, int line) {
  ImportedObservation r;
  r.line = line;
  r.universal_time = utc_mjd;
  r.record.kind = kind;
  r.record.time = time;
  r.record.measurement = measurement;
  r.record.station = {station.x, station.y, station.z};
  r.record.station_number = station.number;
  return r;
}

}  // namespace

std::vector<ImportedObservation> AngularRecords(const std::vector<AngularObservation>& observations,
                                                const TimeOffsetTable& offsets) {
  std::vector<ImportedObservation> records;
  records.reserve(observations.size());
  for (const auto& o : observations) {
    // The offset is looked up for each observation's own date, and UTC is kept alongside for the
    // sidereal angle.
    records.push_back(Imported(0, o.utc_mjd, offsets.ToTheory(UniversalTime{o.utc_mjd}).mjd,
                               {o.equinox_mjd, o.right_ascension, o.declination}, o.station,
                               o.line));
  }
  return records;
}

std::vector<ImportedObservation> NormalPointRecords(const std::vector<NormalPoint>& points) {
  std::vector<ImportedObservation> records;
  records.reserve(points.size());
  for (const auto& p : points) {
    // Both times are UTC here. Two codes share one number: wavelength 5321 and pressure 10132 make
    // 5321010132, temperature 2730 and humidity 90 make 2730000090. Pressure has five columns and
    // humidity three, so neither reaches the million above it. The product is formed in double
    // because it would overflow a 32-bit int.
    records.push_back(Imported(
        1, p.utc_mjd, p.utc_mjd,
        {p.range, p.wavelength * 1000000.0 + p.pressure, p.temperature * 1000000.0 + p.humidity},
        p.station, p.line));
  }
  return records;
}

EarthRotationCover CoverOf(const EarthRotationTable& table,
                           const std::vector<ImportedObservation>& observations) {
  EarthRotationCover cover;
  cover.last_date = table.LastDate();
  // With no observations `minmax_element` returns the end, which must not be dereferenced. The
  // records are still in file order here, so the first and last dates have to be searched for.
  if (!observations.empty()) {
    const auto [first, last] =
        std::minmax_element(observations.begin(), observations.end(),
                            [](const ImportedObservation& a, const ImportedObservation& b) {
                              return a.universal_time < b.universal_time;
                            });
    cover.notes =
        table.Notes(UniversalTime{first->universal_time}, UniversalTime{last->universal_time});
  }
  // Each observation is looked up at its own date, so one import can have some covered, some held
  // and some without values.
  for (const auto& o : observations) {
    switch (table.At(UniversalTime{o.universal_time}).source) {
      case EarthRotationSource::kNone:
        ++cover.uncovered;
        break;
      case EarthRotationSource::kHeld:
        ++cover.carried;
        break;
      case EarthRotationSource::kTable:
        break;
    }
  }
  return cover;
}

std::string EarthRotationNote(const EarthRotationCover& cover) {
  if (!cover.last_date) {
    if (cover.uncovered == 0) return "";
    return "no Earth rotation table:" + FormatInt(cover.uncovered, 4) +
           " observations without UT1 and pole";
  }
  // Nothing to report when each observation found its values in the table itself.
  if (cover.uncovered == 0 && cover.carried == 0) return "";
  const std::string head = "Earth rotation table to " + EarthRotationDateText(*cover.last_date);
  if (cover.uncovered > 0 && cover.carried > 0)
    return head + ":" + FormatInt(cover.uncovered, 4) + " without UT1 and pole," +
           FormatInt(cover.carried, 4) + " held";
  if (cover.uncovered > 0)
    return head + ":" + FormatInt(cover.uncovered, 4) + " observations without UT1 and pole";
  return head + ": last values held for" + FormatInt(cover.carried, 4) + " observations";
}

std::vector<std::string> EarthRotationLines(const EarthRotationCover& cover) {
  std::vector<std::string> lines = cover.notes;
  if (std::string note = EarthRotationNote(cover); !note.empty()) lines.push_back(std::move(note));
  return lines;
}

StoredObservations StoreObservations(std::vector<ImportedObservation> observations,
                                     const EarthRotationTable& earth_rotation) {
  // Sorting comes first because the duplicate test looks only at the last record kept. Being
  // stable, it lets the earlier line of the file win between two of equal time.
  std::stable_sort(observations.begin(), observations.end(),
                   [](const ImportedObservation& a, const ImportedObservation& b) {
                     return a.record.time < b.record.time;
                   });
  StoredObservations stored;
  std::vector<ObservationRecord>& kept = stored.records;
  kept.reserve(observations.size());
  for (auto& o : observations) {
    // Looked up by universal time, not by `record.time`, which for angles is on the theory's
    // scale.
    const EarthOrientation pole = earth_rotation.At(UniversalTime{o.universal_time}).orientation;
    // UT1 is UTC less the difference UTC - UT1, hence the subtraction.
    double theta = GreenwichSiderealAngle(o.universal_time - pole.utc_minus_ut1_days);
    double s = std::sin(theta), c = std::cos(theta);
    auto [x, y, z] = o.record.station;
    double px = pole.px, py = pole.py;
    // Two steps in one: the small pole angles first tilt the Earth-fixed position, to first order,
    // into x - px z, y + py z and px x - py y + z; the turn by `theta` about the z axis follows.
    // With a pole of zero only the turn remains and z is unchanged.
    o.record.station = {c * x - s * y - (px * c + py * s) * z,
                        s * x + c * y - (px * s - py * c) * z, px * x - py * y + z};
    // 0.00001 day is 0.864 s. The comparison is with the last record kept, not the last one seen:
    // of three records of one station at 0, 0.6 and 1.2 s the second is dropped and the third
    // stays.
    if (!kept.empty() && std::abs(o.record.time - kept.back().time) < 0.00001 &&
        o.record.station_number == kept.back().station_number) {
      stored.left_out.Add(
          o.line, LeftOutReason::kDuplicate,
          "station " + std::to_string(o.record.station_number) + ", at the time of the one before");
      continue;
    }
    kept.push_back(o.record);
  }
  return stored;
}

ImportResult ImportObservationFile(const TextFile& file, const TimeOffsetTable& offsets,
                                   long laser_target, const ObservingStation& default_station) {
  ImportResult result;
  std::vector<ImportedObservation> imported;
  if (IsNormalPointFile(file)) {
    result.kind = 1;
    result.station_table = "StnDoi.Pgm";
    std::vector<ObservingStation> stations;
    if (auto table = ReadTextFileIfExists("StnDoi.Pgm")) stations = ParseLaserStations(*table);
    NormalPoints points = ParseNormalPoints(file, stations, laser_target);
    const ReflectorOffsets reflectors = ReadReflectorOffsets();
    // Must run before `NormalPointRecords`, which copies the ranges into the records.
    const std::vector<TargetRanges> targets = RangesToCentreOfMass(points.points, reflectors);
    result.reflector_notes = ReflectorNotes(targets, reflectors);
    result.reflector_offsets = ReflectorOffsetsUsed(targets);
    imported = NormalPointRecords(points.points);
    result.left_out = std::move(points.left_out);
  } else {
    result.kind = 0;
    result.station_table = "StatAD.Pgm";
    std::vector<ObservingStation> stations{default_station};
    // The table replaces the default station instead of joining it. From then on `default_station`
    // counts only by its number, which has to be found in the table.
    if (auto table = ReadTextFileIfExists("StatAD.Pgm")) stations = ParseObservingStations(*table);
    AngularObservations observations =
        ParseAngularObservations(file, stations, default_station.number);
    imported = AngularRecords(observations.points, offsets);
    result.left_out = std::move(observations.left_out);
  }
  // Without records the Earth rotation table is not read, and the cover keeps its defaults, which
  // give no note. The lines left out are already in the result.
  if (imported.empty()) return result;
  const EarthRotationTable earth_rotation = EarthRotationTable::Read(offsets);
  // Has to precede the next call, which moves `imported` away. Its counts therefore include
  // records the store step then drops as duplicates.
  result.earth_rotation = CoverOf(earth_rotation, imported);
  StoredObservations stored = StoreObservations(std::move(imported), earth_rotation);
  result.records = std::move(stored.records);
  // Adds the duplicates to what the parser refused, so that `InFile` still accounts for them.
  result.left_out.Merge(stored.left_out);
  return result;
}

// The widest line of the import's counts: the screens give them 76 columns.
constexpr std::size_t kCountLineWidth = 76;

std::vector<std::string> ImportCountLines(const ImportResult& result,
                                          const std::string& file_name) {
  const int imported = static_cast<int>(result.records.size());
  // Blank lines and blocks of other targets are in neither count, so the total can be smaller than
  // the number of data lines.
  std::vector<std::string> lines = {std::to_string(result.InFile()) + " observations in " +
                                    file_name + ": " + std::to_string(imported) + " imported, " +
                                    std::to_string(result.left_out.Total()) + " left out"};
  // The reasons follow on as many lines as they need.
  std::string line = "left out:";
  for (const std::string& count : LeftOutCounts(result.left_out, result.station_table)) {
    // True only while nothing follows the label, so the first count gets no comma before it.
    const bool first = line.size() == std::string("left out:").size();
    if (!first && line.size() + 2 + count.size() > kCountLineWidth) {
      lines.push_back(line + ",");
      // Nine blanks, the width of "left out:", set the continuation under the first count.
      line = "         ";
    } else if (!first) {
      line += ",";
    }
    line += " " + count;
  }
  // With nothing left out `line` is still the bare label and is dropped.
  if (result.left_out.Total() > 0) lines.push_back(line);
  for (std::string& note : EarthRotationLines(result.earth_rotation))
    lines.push_back(std::move(note));
  lines.insert(lines.end(), result.reflector_notes.begin(), result.reflector_notes.end());
  return lines;
}

std::vector<std::string> ImportPrint(const ImportResult& result, const std::string& file_name) {
  std::vector<std::string> print = {"Import of " + file_name, ""};
  for (const std::string& line : ImportCountLines(result, file_name)) print.push_back(line);
  for (const std::string& line : result.reflector_offsets) print.push_back(line);
  for (std::size_t k = 0; k < kLeftOutReasons; ++k) {
    const auto reason = static_cast<LeftOutReason>(k);
    if (result.left_out.Count(reason) == 0) continue;
    print.emplace_back("");
    print.push_back("left out " + ReasonText(reason, result.station_table) + ":");
    // The list is gone through once per reason, which groups the lines by reason and keeps their
    // stored order within each group.
    for (const LeftOutLine& l : result.left_out.lines()) {
      if (l.reason == reason) print.push_back("  line" + FormatInt(l.line, 7) + "  " + l.what);
    }
  }
  return print;
}

}  // namespace zelmor::driver
