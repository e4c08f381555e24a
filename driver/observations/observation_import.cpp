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
  if (!file.lines.empty() && file.lines.front().size() >= 140) return false;
  if (laser_target <= 0 || !IsNormalPointFile(file)) return true;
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
                             const ObservingStation& station) {
  ImportedObservation r;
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
    records.push_back(Imported(0, o.utc_mjd, offsets.ToTheory(UniversalTime{o.utc_mjd}).mjd,
                               {o.equinox_mjd, o.right_ascension, o.declination}, o.station));
  }
  return records;
}

std::vector<ImportedObservation> NormalPointRecords(const std::vector<NormalPoint>& points) {
  std::vector<ImportedObservation> records;
  records.reserve(points.size());
  for (const auto& p : points) {
    records.push_back(Imported(
        1, p.utc_mjd, p.utc_mjd,
        {p.range, p.wavelength * 1000000.0 + p.pressure, p.temperature * 1000000.0 + p.humidity},
        p.station));
  }
  return records;
}

EarthRotationCover CoverOf(const EarthRotationTable& table,
                           const std::vector<ImportedObservation>& observations) {
  EarthRotationCover cover;
  cover.last_date = table.LastDate();
  if (!observations.empty()) {
    const auto [first, last] =
        std::minmax_element(observations.begin(), observations.end(),
                            [](const ImportedObservation& a, const ImportedObservation& b) {
                              return a.universal_time < b.universal_time;
                            });
    cover.notes =
        table.Notes(UniversalTime{first->universal_time}, UniversalTime{last->universal_time});
  }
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

std::vector<ObservationRecord> StoreObservations(std::vector<ImportedObservation> observations,
                                                 const EarthRotationTable& earth_rotation) {
  std::stable_sort(observations.begin(), observations.end(),
                   [](const ImportedObservation& a, const ImportedObservation& b) {
                     return a.record.time < b.record.time;
                   });
  std::vector<ObservationRecord> kept;
  kept.reserve(observations.size());
  for (auto& o : observations) {
    const EarthOrientation pole = earth_rotation.At(UniversalTime{o.universal_time}).orientation;
    double theta = GreenwichSiderealAngle(o.universal_time - pole.utc_minus_ut1_days);
    double s = std::sin(theta), c = std::cos(theta);
    auto [x, y, z] = o.record.station;
    double px = pole.px, py = pole.py;
    o.record.station = {c * x - s * y - (px * c + py * s) * z,
                        s * x + c * y - (px * s - py * c) * z, px * x - py * y + z};
    if (!kept.empty() && std::abs(o.record.time - kept.back().time) < 0.00001 &&
        o.record.station_number == kept.back().station_number)
      continue;
    kept.push_back(o.record);
  }
  return kept;
}

ImportResult ImportObservationFile(const TextFile& file, const TimeOffsetTable& offsets,
                                   long laser_target, const ObservingStation& default_station) {
  ImportResult result;
  std::vector<ImportedObservation> imported;
  if (IsNormalPointFile(file)) {
    result.kind = 1;
    if (auto stations = ReadTextFileIfExists("StnDoi.Pgm"))
      imported =
          NormalPointRecords(ParseNormalPoints(file, ParseLaserStations(*stations), laser_target));
  } else {
    result.kind = 0;
    std::vector<ObservingStation> stations{default_station};
    if (auto table = ReadTextFileIfExists("StatAD.Pgm")) stations = ParseObservingStations(*table);
    imported =
        AngularRecords(ParseAngularObservations(file, stations, default_station.number), offsets);
  }
  if (imported.empty()) return result;
  const EarthRotationTable earth_rotation = EarthRotationTable::Read(offsets);
  result.earth_rotation = CoverOf(earth_rotation, imported);
  result.records = StoreObservations(std::move(imported), earth_rotation);
  return result;
}

}  // namespace zelmor::driver
